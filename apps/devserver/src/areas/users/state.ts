import type { User } from '@quillbank/contract'
import { type Access, ALL_PERMISSIONS, NO_ROLE_RANK, canSeeClient, canSeeProject } from '../../core/access.ts'
import type { Store } from '../../core/store.ts'
import type { Blob } from '../../lib/images.ts'

// The devserver's own records. API records are built from these by the routes; the fields they share
// with an API record take its type from the contract.

export interface UserRec extends Pick<
  User,
  | 'id'
  | 'username'
  | 'full_name'
  | 'email'
  | 'created_at'
  | 'must_change_password'
  | 'gitea_login'
  | 'gitea_user_id'
  | 'is_site_admin'
> {
  /** A new address waiting for its confirmation link. */
  pending_email: string | null
  password_hash: string
  avatar: Blob | null
  avatar_version: number
  /** When a temporary password stops working. */
  temp_password_expires_at: string | null
  disabled: boolean
}

export interface UsersState {
  users: UserRec[]
}

export const usersState = (): UsersState => ({ users: [] })

export function validUsername(name: string): boolean {
  return /^[A-Za-z0-9][A-Za-z0-9._-]{1,39}$/.test(name)
}

export function avatarUrl(u: UserRec): string {
  return u.avatar ? `/api/v1/users/${u.id}/avatar?v=${u.avatar_version}` : ''
}

/** A user record with everything not given at its default: no picture, no Gitea, an ordinary account. */
export function newUser(
  fields: Pick<UserRec, 'id' | 'username' | 'full_name' | 'email' | 'password_hash' | 'created_at'> & Partial<UserRec>,
): UserRec {
  return {
    pending_email: null,
    avatar: null,
    avatar_version: 0,
    must_change_password: false,
    temp_password_expires_at: null,
    gitea_login: '',
    gitea_user_id: null,
    is_site_admin: false,
    disabled: false,
    ...fields,
  }
}

/** The user as `GET /users/me` answers it, for the given company (or none). */
export function userRecord(store: Store, u: UserRec, access: Access | null): User {
  const roles = access ? store.rolesOf(access.member) : []
  const companyClients = access ? store.state.clients.filter((c) => canSeeClient(access, c)) : []
  const companyProjects = access ? store.state.projects.filter((p) => canSeeProject(store, access, p)) : []
  return {
    id: u.id,
    username: u.username,
    full_name: u.full_name,
    email: u.email,
    avatar_url: avatarUrl(u),
    created_at: u.created_at,
    roles: roles.map((r) => ({ id: r.id, name: r.name, color: r.color })),
    permissions: access ? ALL_PERMISSIONS.filter((p) => access.permissions.has(p)) : [],
    rank: access ? access.rank : NO_ROLE_RANK,
    scope: {
      all: access ? access.scopeAll : false,
      client_ids: access ? (access.scopeAll ? [] : companyClients.map((c) => c.id)) : [],
      project_ids: access
        ? access.scopeAll
          ? []
          : companyProjects.filter((p) => access.member.project_ids.includes(p.id)).map((p) => p.id)
        : [],
    },
    must_change_password: u.must_change_password,
    gitea_login: u.gitea_login,
    gitea_user_id: u.gitea_user_id,
    is_site_admin: u.is_site_admin,
    can_create_company: u.is_site_admin || store.state.settings.allow_org_creation,
  }
}
