import type { ClientRow, ClientStatus, HealthState } from './client'

// A client's page and what hangs off it: contacts, sharing, the onboarding checklist, the user directory.

export type AgentState = 'online' | 'offline' | 'never' | (string & {})

/** Element of a client's `services`. */
export interface ClientServiceSummary {
  id: string
  name: string
  kind: 'website' | 'server' | 'domain' | (string & {})
  target: string
  monitors_total: number
  monitors_down: number
  /** Null when nothing monitors it. */
  worst_state: HealthState | null
  /** Null for services without an agent. */
  agent_state: AgentState | null
}

/** Element of a client's `projects`. */
export interface ClientProjectSummary {
  id: string
  name: string
  failing: boolean
  repo_count: number
}

export interface Contact {
  id: string
  name: string
  role: string
  email: string
  phone: string
}

/** Reply `data` of `GET /clients/{id}`. */
export interface ClientDetail extends Omit<
  ClientRow,
  'worst_state' | 'services_count' | 'monitors_total' | 'monitors_down' | 'open_incidents'
> {
  services: ClientServiceSummary[]
  projects: ClientProjectSummary[]
  contacts: Contact[]
  /** Open incidents, for the tab's label. */
  open_incidents?: number
  created_at?: string
}

/** Body of `POST /clients` and `PATCH /clients/{id}` (any subset for PATCH). */
export interface ClientBody {
  name?: string
  legal_name?: string
  tax_id?: string
  email?: string
  phone?: string
  notes?: string
  status?: ClientStatus
  account_owner_id?: string | null
  owner_only?: boolean
}

/** Reply `data` of `POST /clients` and of `GET /clients/internal`. */
export interface ClientRef {
  id: string
  name?: string
}

/** Body of `POST /clients/{id}/contacts` and `PATCH .../contacts/{contactId}`. */
export interface ContactBody {
  name: string
  role: string
  email: string
  phone: string
}

/** Element of `GET /clients/{id}/onboarding-tasks`. */
export interface OnboardingTask {
  id: string
  /** At most 200 characters. */
  title: string
  done: boolean
  /** Who ticked it; empty when not done or not known. */
  done_by_name: string
}

/** Body of `PATCH /onboarding-tasks/{taskId}`. */
export interface OnboardingTaskPatch {
  done?: boolean
  title?: string
}

/** Element of `GET /clients/{id}/shares`; only `id` is used. */
export interface ClientShare {
  id: string
  full_name?: string
}

/** Body of `PUT /clients/{id}/shares`. */
export interface ClientSharesBody {
  user_ids: string[]
}

/** Element of `GET /users/directory`. */
export interface DirectoryUser {
  id: string
  full_name: string
}

/** Element of `GET /users` (company members). */
export interface CompanyMember {
  id: string
  username: string
  full_name: string
  email: string
  avatar_url: string
  disabled: boolean
  roles: { id: string; name: string; color: string }[]
  rank: number
}
