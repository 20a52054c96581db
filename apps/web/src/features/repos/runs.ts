// What the repository screens decide from runs, jobs, branches and workflows, kept apart from the screens.
import type { CiJob, CiRun, CiWorkflow, RepoBranchInfo } from '@quillbank/contract'
import { runKey, workflowFileName } from '@/features/projects'

export const RUNS_PAGE_SIZE = 30

export const RUN_STATUS_OPTIONS: readonly { value: string; label: string }[] = [
  { value: 'success', label: 'Success' },
  { value: 'failure', label: 'Failure' },
  { value: 'running', label: 'Running' },
  { value: 'waiting', label: 'Waiting' },
  { value: 'cancelled', label: 'Cancelled' },
  { value: 'skipped', label: 'Skipped' },
]

export const REPO_TABS = [
  { key: 'runs', label: 'Runs' },
  { key: 'commits', label: 'Commits' },
  { key: 'branches', label: 'Branches' },
  { key: 'board', label: 'Board' },
  { key: 'pulls', label: 'Pull requests' },
  { key: 'issues', label: 'Issues' },
] as const

export type RepoTab = (typeof REPO_TABS)[number]['key']

/** The tab a `tab` query names; runs for anything else. */
export function repoTab(q: unknown): RepoTab {
  const v = Array.isArray(q) ? q[0] : q
  return REPO_TABS.some((t) => t.key === v) ? (v as RepoTab) : 'runs'
}

export interface RunsPaging {
  shown: boolean
  newer: boolean
  older: boolean
}

/** Paging shows past page 1 or on a full page; "Older" only on a full one. */
export function runsPaging(page: number, count: number): RunsPaging {
  const full = count >= RUNS_PAGE_SIZE
  return { shown: page > 1 || full, newer: page > 1, older: full }
}

export const runTitle = (run: Pick<CiRun, 'title' | 'workflow'>) => run.title || workflowFileName(run.workflow)

/** The branch, or the event that started the run (muted) when it has none. */
export function runBranch(run: Pick<CiRun, 'head_branch' | 'event'>): { text: string; muted: boolean } {
  if (run.head_branch) return { text: run.head_branch, muted: false }
  return { text: (run.event ?? '').replace(/_/g, ' '), muted: true }
}

/** The job to show: the one already chosen while still listed, else the first failed one, else the first. */
export function chooseJob(jobs: readonly CiJob[], current: number | null): CiJob | null {
  return jobs.find((j) => j.id === current) ?? jobs.find((j) => j.conclusion === 'failure') ?? jobs[0] ?? null
}

const FAILED_JOB_KEYS = ['failure', 'failed', 'timed_out']
const CANCELLABLE_KEYS = ['running', 'in_progress', 'waiting', 'queued']

export const canRerunFailed = (jobs: readonly CiJob[]) => jobs.some((j) => FAILED_JOB_KEYS.includes(runKey(j)))
export const canCancel = (run: Pick<CiRun, 'status' | 'conclusion'>) => CANCELLABLE_KEYS.includes(runKey(run))

/** A workflow's key for the dispatch call: its id, or its file name without one. */
export const workflowKey = (w: CiWorkflow) => w.id || workflowFileName(w.path)
export const workflowName = (w: CiWorkflow) => w.name || workflowFileName(w.path)

/** Branch names with the default branch first when the list lacks it. */
export function branchChoices(branches: readonly Pick<RepoBranchInfo, 'name'>[], defaultBranch: string): string[] {
  const names = branches.map((b) => b.name)
  return defaultBranch && !names.includes(defaultBranch) ? [defaultBranch, ...names] : names
}

export interface InputRow {
  name: string
  value: string
}

export interface DispatchChoice {
  workflow: CiWorkflow | null
  branch: string
  inputs: readonly InputRow[]
}

/** The first reason the form cannot run, or null. */
export function dispatchError(c: DispatchChoice): string | null {
  if (!c.workflow) return 'Choose a workflow.'
  if (c.branch.trim() === '') return 'Choose a branch to run on.'
  const names = c.inputs.map((r) => r.name.trim()).filter((n) => n !== '')
  if (new Set(names).size !== names.length) return 'Each input name can be used once.'
  return null
}

/** Trimmed non-empty names to their values; undefined when there are none. */
export function dispatchInputs(rows: readonly InputRow[]): Record<string, string> | undefined {
  const out: Record<string, string> = {}
  for (const r of rows) if (r.name.trim() !== '') out[r.name.trim()] = r.value
  return Object.keys(out).length ? out : undefined
}

/** The first line of a commit message. */
export const firstLine = (message: string) => message.split('\n', 1)[0] ?? ''
