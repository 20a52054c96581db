// The fake Gitea's Actions: runs made of jobs that run one after another on the server's clock, so a
// running job's duration and log grow as time passes. Stored as plain numbers; everything else is derived.
import type { CiJob, CiRun, CiWorkflow } from '@quillbank/contract'

export interface JobRec {
  id: number
  name: string
  /** How long the job takes, in ms. */
  planned_ms: number
  outcome: 'success' | 'failure'
  /** When it starts (epoch ms); null: it never started. */
  start: number | null
  cancelled_at: number | null
  /** Lines the finished log has. */
  log_lines: number
}

export interface RunRec {
  id: string
  gitea_run_id: number
  title: string
  workflow: string
  run_number: number
  head_branch: string
  head_sha: string
  event: string
  actor: string
  created: number
  jobs: JobRec[]
  inputs?: Record<string, string>
}

export interface RepoActionsRec {
  workflows: CiWorkflow[]
  /** Newest first. */
  runs: RunRec[]
}

export interface ActionsState {
  /** By project repo id; filled on first use from the repository's workflows. */
  actions: Record<string, RepoActionsRec>
  actions_next_id: number
  /** How much of a log's end one answer carries, in bytes. */
  actions_log_limit: number
}

export const LOG_LIMIT = 256 * 1024

export const actionsState = (): ActionsState => ({ actions: {}, actions_next_id: 1000, actions_log_limit: LOG_LIMIT })

/** A small repeatable random source, so the demo's runs are the same on every start. */
export function seeded(text: string): () => number {
  let h = 2166136261
  for (let i = 0; i < text.length; i++) h = Math.imul(h ^ text.charCodeAt(i), 16777619)
  return () => {
    h = Math.imul(h ^ (h >>> 15), 2246822507)
    h = Math.imul(h ^ (h >>> 13), 3266489909)
    h ^= h >>> 16
    return (h >>> 0) / 4294967296
  }
}

export function fakeSha(text: string): string {
  const r = seeded(text)
  let s = ''
  while (s.length < 40) s += Math.floor(r() * 16).toString(16)
  return s
}

const iso = (ms: number | null) => (ms === null ? null : new Date(ms).toISOString())

export const JOBS_OF: Record<string, string[]> = {
  ci: ['lint', 'test', 'build'],
  deploy: ['build', 'deploy'],
  'deploy-preview': ['build', 'deploy preview'],
  build: ['build (android)', 'build (ios)'],
  e2e: ['e2e (chromium)', 'e2e (webkit)'],
}

export const workflowFile = (name: string) => name.toLowerCase().replace(/[^a-z0-9]+/g, '-')
export const workflowPath = (name: string) => `.gitea/workflows/${workflowFile(name)}.yml`

type DerivedJob = CiJob & { end: number | null }

export function jobAt(j: JobRec, now: number): DerivedJob {
  const base = { id: j.id, name: j.name }
  const end = j.start === null ? null : j.start + j.planned_ms
  const cut = j.cancelled_at
  if (j.start === null || (cut !== null && cut <= j.start)) {
    if (cut !== null)
      return { ...base, status: 'completed', conclusion: 'cancelled', started_at: null, completed_at: iso(cut), end: cut }
    return { ...base, status: 'waiting', conclusion: null, started_at: null, completed_at: null, end: null }
  }
  if (cut !== null && end !== null && cut < end && cut <= now)
    return { ...base, status: 'completed', conclusion: 'cancelled', started_at: iso(j.start), completed_at: iso(cut), end: cut }
  if (now < j.start) return { ...base, status: 'waiting', conclusion: null, started_at: null, completed_at: null, end: null }
  if (end !== null && now < end)
    return { ...base, status: 'in_progress', conclusion: null, started_at: iso(j.start), completed_at: null, end: null }
  return { ...base, status: 'completed', conclusion: j.outcome, started_at: iso(j.start), completed_at: iso(end), end }
}

export function jobsAt(run: RunRec, now: number): CiJob[] {
  return run.jobs.map((j) => {
    const { end: _end, ...job } = jobAt(j, now)
    return job
  })
}

export function runAt(run: RunRec, now: number, htmlBase: string): CiRun {
  const jobs = run.jobs.map((j) => jobAt(j, now))
  const done = jobs.every((j) => j.status === 'completed')
  const started = jobs.filter((j) => j.started_at !== null).map((j) => Date.parse(j.started_at!))
  const conclusion = !done
    ? null
    : jobs.some((j) => j.conclusion === 'failure')
      ? 'failure'
      : jobs.some((j) => j.conclusion === 'cancelled')
        ? 'cancelled'
        : 'success'
  const status = done ? 'completed' : started.length > 0 || jobs.some((j) => j.status === 'completed') ? 'in_progress' : 'waiting'
  const ends = jobs.map((j) => j.end ?? 0)
  return {
    id: run.id,
    gitea_run_id: run.gitea_run_id,
    title: run.title,
    workflow: run.workflow,
    run_number: run.run_number,
    head_branch: run.head_branch,
    head_sha: run.head_sha,
    event: run.event,
    actor: run.actor,
    status,
    conclusion,
    started_at: started.length ? iso(Math.min(...started)) : null,
    completed_at: done ? iso(Math.max(...ends)) : null,
    html_url: `${htmlBase}/actions/runs/${run.run_number}`,
  }
}

/** Schedules the jobs one after another from `from`. */
export function schedule(jobs: JobRec[], from: number): void {
  let t = from
  for (const j of jobs) {
    j.start = t
    j.cancelled_at = null
    t += j.planned_ms
  }
}

const STEPS = [
  'Set up job',
  'Run actions/checkout@v4',
  'Run actions/setup-node@v4',
  'Run npm ci',
  'Run the job',
  'Post actions/checkout@v4',
  'Complete job',
]

/** Line i of a job's log: a time stamp and a step's output, the same on every call. */
function logLine(j: JobRec, i: number): string {
  const at = new Date((j.start ?? 0) + Math.floor((i / j.log_lines) * j.planned_ms)).toISOString()
  const step = STEPS[Math.min(STEPS.length - 1, Math.floor((i / j.log_lines) * STEPS.length))]!
  if (i % 97 === 0) return `${at} ##[group]${step}`
  return `${at} ${j.name}: ${step.toLowerCase()} · line ${i + 1} · ok ${(i * 7919) % 1000} checks`
}

/** The log so far: all of it once the job ended, the part written up to now while it runs. */
export function jobLog(j: JobRec, now: number): string {
  const d = jobAt(j, now)
  if (d.started_at === null) return ''
  const start = j.start!
  const until = d.status === 'completed' ? (d.end ?? now) : now
  const count = Math.min(j.log_lines, Math.floor(((until - start) / j.planned_ms) * j.log_lines))
  const lines: string[] = new Array(count)
  for (let i = 0; i < count; i++) lines[i] = logLine(j, i)
  if (d.conclusion === 'failure')
    lines.push(
      `${d.completed_at} Error: ${j.name} failed: 2 of 148 checks did not pass`,
      `${d.completed_at} ##[error]Process completed with exit code 1.`,
    )
  if (d.conclusion === 'cancelled') lines.push(`${d.completed_at} ##[error]The run was cancelled.`)
  return lines.length ? lines.join('\n') + '\n' : ''
}

/** The end of a text, at most `limit` bytes, starting at a whole line. */
export function tail(text: string, limit: number): string {
  if (Buffer.byteLength(text) <= limit) return text
  const buf = Buffer.from(text)
  const cut = buf.subarray(buf.length - limit).toString('utf8')
  const nl = cut.indexOf('\n')
  return nl >= 0 ? cut.slice(nl + 1) : cut
}

export function newJobs(workflowName: string, nextId: () => number, r: () => number, failing: number | null): JobRec[] {
  const names = JOBS_OF[workflowFile(workflowName)] ?? ['build']
  return names.map((name, i) => ({
    id: nextId(),
    name,
    planned_ms: Math.round((40 + r() * 200) * 1000),
    outcome: i === failing ? 'failure' : 'success',
    start: null,
    cancelled_at: null,
    log_lines: 30 + Math.floor(r() * 170),
  }))
}
