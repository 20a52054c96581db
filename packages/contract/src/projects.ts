import type { ProjectRole } from './project'
import type { Issue } from './work'

// Project settings, members and the Gitea access check; the sprint summary the project overview reads.

/** Reply `data` of `GET /projects/{id}/settings`. */
export interface ProjectSettings {
  /** False when the server has no bot token. */
  bot_available: boolean
  auto_issue_on_ci_failed: boolean
  comment_on_resolve: boolean
}

/** Body of `PUT /projects/{id}/settings`. */
export type ProjectSettingsBody = Omit<ProjectSettings, 'bot_available'>

/** Element of `GET /projects/{id}/members` and `GET /clients/{id}/members`. */
export interface Member {
  id: string
  username: string
  full_name: string
  avatar_url: string
  /** Empty when no Gitea account is linked. */
  gitea_login: string
  role?: ProjectRole
}

/** `GET` / `PUT /users/{userId}/scope`: what Team gave one member. */
export interface MemberScope {
  client_ids: string[]
  project_ids: string[]
  project_roles: Record<string, ProjectRole>
}

export type GiteaAccessLevel = 'none' | 'read' | 'write' | 'admin'

export interface AccessCheckRepo {
  full_name: string
  /** Codes such as `no_gitea_login`, `dev_needs_code_write`. */
  problems: string[]
  /** By unit (code, issues, pulls, projects, actions); empty when Gitea reports one level for the whole repository. */
  units: Record<string, GiteaAccessLevel | (string & {})>
}

export interface AccessCheckMember {
  user_id: string
  username: string
  role: ProjectRole | (string & {})
  repos: AccessCheckRepo[]
}

/** Reply `data` of `GET /projects/{id}/access-check`. */
export interface AccessCheck {
  members: AccessCheckMember[]
}

export type SprintState = 'planned' | 'active' | 'closed'

export interface SprintProgress {
  done_points: number
  total_points: number
  done_issues: number
  total_issues: number
}

/** Element of `GET /sprints?scope=&scope_id=`. */
export interface Sprint {
  id: string
  name: string
  goal: string
  state: SprintState
  /** YYYY-MM-DD. */
  start_date: string | null
  end_date: string | null
  scope: 'project' | 'client'
  scope_id: string
  /** Null before the sprint has started. */
  progress: SprintProgress | null
}

/** A repository whose Gitea milestone could not be written. */
export interface FailedRepo {
  repo_full_name: string
}

/** Reply `data` of `GET /sprints/{id}`: the sprint and its issues. */
export interface SprintDetail extends Sprint {
  issues: Issue[]
}

/** Create, update and close answers: the sprint, and the repositories Gitea did not update. */
export interface SprintWriteResult extends Sprint {
  failed_repos?: FailedRepo[]
}

/** Body of `POST /sprints`; `PATCH /sprints/{id}` takes the first four. */
export interface SprintBody {
  name: string
  goal: string
  start_date: string
  end_date: string
  scope?: 'project' | 'client'
  scope_id?: string
}

/** Body of `POST /sprints/{id}/close`. */
export interface SprintCloseBody {
  carry_over_to: 'backlog' | (string & {})
}

/** Body of `POST` and `DELETE /sprints/{id}/issues`. */
export interface SprintIssueBody {
  project_repo_id: string
  issue_number: number
}

/** Reply `data` of adding or removing a sprint issue. */
export interface SprintIssueResult {
  /** False when the card was not moved on the board. */
  card_moved: boolean
}

/** Element of `GET /sprints/{id}/burndown`. */
export interface BurndownRow {
  /** YYYY-MM-DD. */
  day: string
  remaining_points: number
  remaining_issues: number
  ideal_points: number
}

/** Element of `GET /sprints/velocity`. */
export interface VelocityRow {
  sprint_id: string
  name: string
  committed_points: number
  completed_points: number
}

/** Reply `data` of `GET /sprints/{id}/report`. */
export interface SprintReport {
  /** True while the values are computed on the fly. */
  live: boolean
  committed_points: number
  completed_points: number
  /** Issue count. */
  carried_over: number
  cycle_time_p50_h: number | null
  cycle_time_p85_h: number | null
  cycle_time_sampled: number
  cycle_time_fallback: number
  cycle_time_truncated: boolean
  cycle_time_cap: number
}
