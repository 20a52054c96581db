// A linked repository's Actions runs, jobs, workflows, branches, commits and pull requests.

/** Element of `GET /project-repos/{id}/runs` (30 per page). */
export interface CiRun {
  id: string
  /** The run's id in Gitea: job and action calls use it. */
  gitea_run_id: number
  title: string
  /** The workflow file's path. */
  workflow: string
  run_number: number
  head_branch: string
  head_sha: string
  /** The trigger, with underscores (`workflow_dispatch`). */
  event: string
  actor: string
  status: 'queued' | 'waiting' | 'in_progress' | 'completed' | (string & {})
  conclusion: 'success' | 'failure' | 'cancelled' | 'skipped' | null | (string & {})
  started_at: string | null
  completed_at: string | null
  html_url: string
}

/** Element of `GET /project-repos/{id}/runs/{giteaRunId}/jobs`. */
export interface CiJob {
  id: number
  name: string
  status: CiRun['status']
  conclusion: CiRun['conclusion']
  started_at: string | null
  completed_at: string | null
}

/** Element of `GET /project-repos/{id}/workflows`: one that can be started by hand. */
export interface CiWorkflow {
  /** May be empty: then the file name is the key. */
  id: string
  name: string
  path: string
}

/** Body of `POST /project-repos/{id}/workflows/{key}/dispatch`. */
export interface DispatchBody {
  ref: string
  inputs?: Record<string, string>
}

/** Element of `GET /project-repos/{id}/branches`. */
export interface RepoBranchInfo {
  name: string
  commit_sha: string
  date: string
}

/** Element of `GET /project-repos/{id}/commits`. */
export interface RepoCommit {
  sha: string
  message: string
  /** The author's name. */
  author: string
  date: string
  html_url: string
}

/** Element of `GET /project-repos/{id}/pulls`. */
export interface RepoPull {
  number: number
  title: string
  state: 'open' | 'closed' | 'merged' | (string & {})
  draft: boolean
  /** Branch names. */
  head: string
  base: string
  review: 'approved' | 'changes_requested' | 'pending' | 'none' | (string & {})
  ci: 'success' | 'failure' | 'pending' | 'none' | (string & {})
}
