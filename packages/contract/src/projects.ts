import type { ProjectRole } from './project'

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
