// A pull request of a project repository and what hangs off it: reviews, changed files, commits, merging.

import type { CiRun } from './repos'

export interface GiteaPerson {
  login: string
  avatar_url: string
}

/** A CI run of the head commit. */
export interface PullCheck {
  id: string
  /** The workflow file's path. */
  workflow: string
  title: string
  status: 'queued' | 'in_progress' | 'completed' | (string & {})
  conclusion: 'success' | 'failure' | 'cancelled' | 'skipped' | null | (string & {})
  started_at?: string
  completed_at?: string
  run_number?: number
  html_url?: string
  /** The Actions run behind the check. */
  run?: CiRun
}

export type PullReviewState = 'approved' | 'changes_requested' | 'commented' | 'pending'

export interface PullReviewComment {
  id: number
  author: GiteaPerson
  body: string
  path: string
  line: number
  side: 'old' | 'new'
  diff_hunk: string
  created_at: string
}

export interface PullReview {
  id: number
  author: GiteaPerson
  state: PullReviewState | (string & {})
  body: string
  submitted_at: string
  dismissed: boolean
  /** Made on an older head commit. */
  stale: boolean
  comments: PullReviewComment[]
}

/** `GET /project-repos/{repoId}/pulls/{number}`. */
export interface PullRequest {
  number: number
  title: string
  body: string
  html_url: string
  state: 'open' | 'closed' | 'merged' | (string & {})
  draft: boolean
  merged: boolean
  merged_at: string | null
  merged_by: { login: string } | null
  author: GiteaPerson
  created_at: string
  updated_at: string
  head: { ref: string; sha: string }
  base: { ref: string }
  commits: number
  additions: number
  deletions: number
  changed_files: number
  mergeable: boolean
  checks: PullCheck[]
  reviews: PullReview[]
  requested_reviewers: GiteaPerson[]
  assignees: GiteaPerson[]
  labels: { id: number; name: string; color: string }[]
  milestone: { title: string } | null
  project_id: string
}

export interface PullFile {
  path: string
  previous_path: string | null
  status: 'added' | 'modified' | 'deleted' | 'renamed' | (string & {})
  additions: number
  deletions: number
  /** Unified diff text. */
  patch: string
  binary: boolean
  too_large: boolean
}

/** `GET /project-repos/{repoId}/pulls/{number}/files`. */
export interface PullFiles {
  files: PullFile[]
  head_sha: string
  truncated: boolean
}

/** Element of `GET /project-repos/{repoId}/pulls/{number}/commits`. */
export interface PullCommit {
  sha: string
  message: string
  author: { login: string; name: string; avatar_url: string }
  created_at: string
  html_url: string
}

export type MergeMethod = 'merge' | 'squash' | 'rebase'

export interface MergePullBody {
  method: MergeMethod
  title: string
  message: string
  delete_branch: boolean
  head_sha: string
}

export interface PullReviewersBody {
  add: string[]
  remove: string[]
}

export type PullReviewEvent = 'comment' | 'approve' | 'request_changes'

export interface CreatePullReviewBody {
  event: PullReviewEvent
  body: string
  commit_id: string
  comments: { path: string; line: number; side: 'old' | 'new'; body: string }[]
}
