import type { Permission, RoleRef } from './role'

/** What the user may see: everything, or the listed clients and projects. */
export interface UserScope {
  all: boolean
  client_ids: string[]
  project_ids: string[]
}

/** Reply of `GET /users/me` (and of `PUT /users/me`). */
export interface User {
  id: string
  username: string
  full_name: string
  email: string
  /** Relative API path or outside address; empty when none. */
  avatar_url: string
  created_at: string
  roles: RoleRef[]
  permissions: Permission[]
  /** Smaller is more senior. */
  rank: number
  scope: UserScope
  must_change_password: boolean
  gitea_login: string
  gitea_user_id: number | null
  is_site_admin: boolean
  can_create_company: boolean
}

/** Body of `PUT /users/me`. */
export interface UpdateUserBody {
  username: string
  full_name: string
  email: string
}

/** Body of `PUT /users/me/password`. */
export interface ChangePasswordBody {
  current_password: string
  new_password: string
  confirm_password: string
  /** The session to keep; every other refresh token of the user is revoked. */
  refresh_token?: string
}
