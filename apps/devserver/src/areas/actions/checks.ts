// A pull request's checks are the Actions runs of its head commit: the newest run of each workflow. Rerunning
// or cancelling one in the actions area changes the check, and a push starts new runs.
import type { CiRun, PullCheck, RunSummary } from '@quillbank/contract'
import type { Store } from '../../core/store.ts'
import { GITEA_BASE } from '../../demo.ts'
import type { RepoRec } from '../projects/state.ts'
import { headSha, type PullRequestRec } from '../pulls/state.ts'
import { newJobs, type RepoActionsRec, type RunRec, runAt, schedule } from './model.ts'
import { actionsOf } from './routes.ts'

const HOUR = 3_600_000

const repoOfPull = (store: Store, pull: PullRequestRec): RepoRec | undefined =>
  store.state.projects.flatMap((p) => p.repos).find((r) => r.id === pull.repo_id)

/** A run made to match a check as the demo or a test describes it (status, conclusion, times). */
export function runFromCheck(
  rec: RepoActionsRec,
  pull: PullRequestRec,
  check: PullCheck,
  nextId: () => number,
  now: number,
): RunRec {
  const file = check.workflow
    .split('/')
    .pop()!
    .replace(/\.ya?ml$/, '')
  let k = 0
  let jobs = newJobs(file, nextId, () => (k++ * 0.37) % 1, null)
  // A failed check fails on its second job (its only one if it has one); nothing runs after it.
  if (check.conclusion === 'failure') {
    jobs = jobs.slice(0, 2)
    jobs.at(-1)!.outcome = 'failure'
  }
  const started = check.started_at ? Date.parse(check.started_at) : now
  const gid = nextId()
  const run: RunRec = {
    id: `run-${gid}`,
    gitea_run_id: gid,
    title: check.title,
    workflow: check.workflow,
    run_number:
      check.run_number ?? Math.max(0, ...rec.runs.filter((r) => r.workflow === check.workflow).map((r) => r.run_number)) + 1,
    head_branch: pull.head_ref,
    head_sha: headSha(pull),
    event: 'pull_request',
    actor: pull.issue.author.login,
    created: started,
    jobs,
  }
  if (check.status === 'completed') {
    const took = Math.max(jobs.length * 1000, (check.completed_at ? Date.parse(check.completed_at) : now) - started)
    for (const j of jobs) j.planned_ms = Math.round(took / jobs.length)
    schedule(jobs, started)
    if (check.conclusion === 'cancelled') for (const j of jobs.slice(1)) j.cancelled_at = started + jobs[0]!.planned_ms
  } else if (check.status !== 'queued' && check.status !== 'waiting') {
    // Still running: long enough to be seen running for the whole session.
    for (const j of jobs) j.planned_ms = 6 * HOUR
    schedule(jobs, started)
  }
  return run
}

/** The runs of a pull request's head commit, newest first. */
export function pullRuns(store: Store, pull: PullRequestRec, now: number): CiRun[] {
  const repo = repoOfPull(store, pull)
  if (!repo) return []
  const head = headSha(pull)
  const html = `${GITEA_BASE}/${repo.full_name}`
  return actionsOf(store, repo, now)
    .runs.filter((r) => r.head_sha === head)
    .sort((a, b) => b.created - a.created || b.gitea_run_id - a.gitea_run_id)
    .map((r) => runAt(r, now, html))
}

/** The checks: the newest run of each workflow on the head commit, by workflow file. */
export function pullChecks(store: Store, pull: PullRequestRec, now: number): PullCheck[] {
  const latest = new Map<string, CiRun>()
  for (const r of pullRuns(store, pull, now)) if (!latest.has(r.workflow)) latest.set(r.workflow, r)
  return [...latest.values()]
    .sort((a, b) => a.workflow.localeCompare(b.workflow))
    .map((r) => ({
      id: r.id,
      workflow: r.workflow,
      title: r.title,
      status: r.status,
      conclusion: r.conclusion,
      ...(r.started_at ? { started_at: r.started_at } : {}),
      ...(r.completed_at ? { completed_at: r.completed_at } : {}),
      run_number: r.run_number,
      html_url: r.html_url,
      run: r,
    }))
}

/** Puts runs matching `checks` on the pull request's head commit, in place of the ones there. */
export function setPullChecks(store: Store, pull: PullRequestRec, checks: readonly PullCheck[], now: number): void {
  const repo = repoOfPull(store, pull)
  if (!repo) return
  const rec = actionsOf(store, repo, now)
  const head = headSha(pull)
  rec.runs = rec.runs.filter((r) => r.head_sha !== head)
  addPullRuns(store, rec, pull, checks, now)
}

function addPullRuns(store: Store, rec: RepoActionsRec, pull: PullRequestRec, checks: readonly PullCheck[], now: number) {
  const nextId = () => store.state.actions_next_id++
  for (const c of checks) rec.runs.push(runFromCheck(rec, pull, c, nextId, now))
  rec.runs.sort((a, b) => b.created - a.created)
}

/** A push: each workflow that ran on the old head runs again on the new one. */
export function startPullRuns(store: Store, pull: PullRequestRec, oldHead: string, now: number): void {
  const repo = repoOfPull(store, pull)
  if (!repo) return
  const rec = actionsOf(store, repo, now)
  const workflows = new Map<string, string>()
  for (const r of rec.runs) if (r.head_sha === oldHead && !workflows.has(r.workflow)) workflows.set(r.workflow, r.title)
  const at = new Date(now).toISOString()
  addPullRuns(
    store,
    rec,
    pull,
    [...workflows].map(([workflow, title]) => ({
      id: '',
      workflow,
      title,
      status: 'in_progress',
      conclusion: null,
      started_at: at,
    })),
    now,
  )
}

/** The demo's pull request checks, made into runs when the repository's Actions are first made. */
export function seedPullRuns(store: Store, rec: RepoActionsRec, repoId: string, now: number): void {
  for (const pull of store.state.pulls.pulls.filter((p) => p.repo_id === repoId))
    addPullRuns(store, rec, pull, pull.seed_checks ?? [], now)
}

/** A repository's latest run on its default branch, from its Actions; a repository without any keeps what it was given. */
export function latestRun(store: Store, repo: RepoRec, now: number): RunSummary | undefined {
  const runs = actionsOf(store, repo, now).runs
  const latest = runs.filter((r) => r.head_branch === repo.default_branch).sort((a, b) => b.created - a.created)[0]
  if (!latest) return runs.length ? undefined : repo.latest_run
  const r = runAt(latest, now, `${GITEA_BASE}/${repo.full_name}`)
  return {
    id: r.id,
    status: r.status,
    conclusion: r.conclusion,
    ...(r.started_at ? { started_at: r.started_at } : {}),
    ...(r.completed_at ? { completed_at: r.completed_at } : {}),
  }
}
