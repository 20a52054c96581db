export type ClientStatus = 'active' | 'prospect' | 'paused' | 'archived'
export type HealthState = 'up' | 'warning' | 'down' | 'pending' | 'paused'

/** Element of `GET /clients` (list row). */
export interface ClientRow {
  id: string
  name: string
  legal_name: string
  tax_id: string
  email: string
  phone: string
  notes: string
  status: ClientStatus
  account_owner: { id: string; full_name: string; avatar_url: string } | null
  owner_only: boolean
  alerts_global_too?: boolean
  /** The agency itself ("Internal"). */
  is_internal: boolean
  worst_state: HealthState | null
  services_count: number
  monitors_total: number
  monitors_down: number
  open_incidents: number
}
