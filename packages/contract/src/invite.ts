import type { RoleRef } from './role'

/** Reply `data` of `POST /invites/accept/lookup`. */
export interface InviteLookup {
  email: string
  full_name: string
  username: string
  company_name: string
  /** The e-mail address already has an account; accepting needs no password. */
  existing_user: boolean
}

export interface InviteLookupBody {
  token: string
}

/** Body of `POST /invites/accept`; `username` and `password` only for a new account. */
export interface AcceptInviteBody {
  token: string
  username?: string
  password?: string
}

/** Reply `data` of `POST /invites/accept`. */
export interface AcceptInviteResult {
  company_id: string
  company_name: string
  username: string
  existing_user: boolean
}

export type InviteStatus = 'pending' | 'accepted' | 'revoked' | 'expired'

/** Element of `GET /invites`. */
export interface Invite {
  id: string
  email: string
  full_name: string
  username: string
  roles: RoleRef[]
  gitea_login: string
  expires_at: string
  status: InviteStatus | (string & {})
}
