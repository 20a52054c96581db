import type { ProjectRole } from './project'

// Issues, pull requests, CI and follow-ups as the cross-project lists (Home, My work) read them.

export type IssueState = 'open' | 'closed'
export type IssueType = 'bug' | 'feature' | 'task' | 'chore'
export type IssuePriority = 'low' | 'medium' | 'high' | 'urgent'
/** CI of a pull request or of an issue's linked pull requests. */
export type CiState = 'success' | 'failure' | 'pending' | 'none'

/** Element of the lists of `GET /me/work`. */
export interface WorkItem {
  kind: 'issue' | 'pull_request'
  number: number
  title: string
  state: IssueState | 'merged' | (string & {})
  html_url: string
  repo_full_name: string
  project_id: string | null
  project_repo_id: string | null
  type: IssueType | (string & {}) | null
  priority: IssuePriority | (string & {}) | null
  /** Date or date-time; only the first 10 characters count. */
  due_date: string | null
  ci: CiState | (string & {})
  updated_at: string
}

/** Reply `data` of `GET /me/work`. */
export interface MyWork {
  assigned: WorkItem[]
  review_requested: WorkItem[]
  my_prs: WorkItem[]
  due_soon: WorkItem[]
  /** The caller's Gitea account is not connected, so pull requests cannot be listed. */
  needs_connection: boolean
}

/** An issue as the list endpoints send it. */
export interface Issue {
  number: number
  title: string
  state: IssueState
  html_url: string
  repo_full_name: string
  project_repo_id: string
  project_id?: string
  /** The caller's role in the issue's project (cross-project lists). */
  my_role?: ProjectRole
  type: IssueType | (string & {}) | null
  priority: IssuePriority | (string & {}) | null
  story_points: number | null
  due_date: string | null
  labels: { name: string; color: string }[]
  assignees: { login: string; avatar_url: string }[]
  created_at: string
  updated_at: string
  blocked: boolean
  sprint: { id: string; name: string } | null
  dev: { open_prs: number; merged_prs: number; ci: CiState | (string & {}) }
}

/** Reply `data` of every issue list endpoint. */
export interface IssueList {
  items: Issue[]
  /** Matches in all, not only this page. */
  total: number
  per_page: number
  /** The server sorted or counted only among the 200 newest open issues. */
  truncated: boolean
}

/** Filters of `GET /issues` (and of a repository's issue list); empty values are left out. */
export interface IssueFilters {
  state?: 'open' | 'closed' | 'all'
  type?: string
  priority?: string
  assignee?: string
  label?: string
  q?: string
  sort?: 'updated' | 'created' | 'due' | (string & {})
  sprint?: string
  overdue?: boolean
  blocked?: boolean
  repo?: string
  page?: number
  per_page?: number
}

/** One workflow on a repository's default branch. */
export interface CiWorkflowStatus {
  workflow: string
  conclusion: CiState | (string & {})
  /** A newer run is going on. */
  running: boolean
  run_number: number
  completed_at: string | null
  html_url: string
}

/** Element of `GET /ci/status`: one per linked repository. */
export interface CiRepoStatus {
  repo_id: string
  full_name: string
  default_branch: string
  workflows: CiWorkflowStatus[]
  /** The repository's project (sent for the all-projects answer). */
  project_id?: string
  project_name?: string
}

export type HitListPriority = 'high' | 'medium' | 'low'
export type HitListStatus = 'to_contact' | 'contacted' | 'follow_up' | 'not_interested' | 'promoted'
export type HitListSource = 'referral' | 'event' | 'cold' | 'inbound' | 'other'

/** Element of `GET /hit-list`. */
export interface HitListTarget {
  id: string
  company_name: string
  website: string
  sector: string
  location: string
  contact_name: string
  contact_role: string
  contact_email: string
  contact_phone: string
  contact_linkedin: string
  account_owner: { id: string; username: string; full_name: string; avatar_url: string } | null
  priority: HitListPriority
  status: HitListStatus
  next_action: string
  /** Calendar date (YYYY-MM-DD) or null. */
  next_action_date: string | null
  overdue: boolean
  source: HitListSource | null
  notes: string
  client_id: string | null
  updated_at: string
}

/** Query of `GET /hit-list`; `status` `open` means every status still being worked. */
export interface HitListQuery {
  status?: HitListStatus | 'open'
  priority?: HitListPriority
  owner?: 'me'
  search?: string
}

/** A saved filter view of the issue lists (`GET /views`). */
export interface SavedView {
  id: string
  name: string
  scope: 'all' | 'project'
  scope_id: string | null
  /** Filter keys to their values, as the list writes them in its address. */
  query: Record<string, string>
  shared: boolean
  /** The caller owns it. */
  mine: boolean
  owner_username: string
}

/** Body of `POST /views`; `PATCH /views/{id}` takes any of `name`, `shared`, `query`. */
export interface SavedViewBody {
  name: string
  scope: 'all' | 'project'
  scope_id: string | null
  query: Record<string, string>
  shared: boolean
}
