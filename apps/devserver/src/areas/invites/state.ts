export interface InviteRec {
  id: string
  token_hash: string
  company_id: string
  email: string
  full_name: string
  username: string
  role_ids: string[]
  client_ids: string[]
  project_ids: string[]
  gitea_login: string
  created_by_id: string | null
  created_at: string
  expires_at: string
  accepted_at: string | null
  revoked_at: string | null
}

export interface InvitesState {
  invites: InviteRec[]
}

export const invitesState = (): InvitesState => ({ invites: [] })
