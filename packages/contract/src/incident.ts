export type IncidentKind = 'down' | 'warning' | 'offline' | 'threshold' | 'ci_failed'

export interface IncidentIssue {
  project_repo_id: string
  number: number
  state: 'open' | 'closed'
  html_url: string
  repo_full_name: string
}

/** Element of `GET /incidents` (`data` is the list). */
export interface Incident {
  id: string
  kind: IncidentKind
  cause: string
  started_at: string
  resolved_at: string | null
  acknowledged_at: string | null
  acknowledged_by: { full_name: string } | null
  in_maintenance: boolean
  client: { id: string; name: string }
  service: { id: string; name: string } | null
  monitor: { id: string; name: string } | null
  agent: { hostname: string } | null
  project: { id: string; name: string; repo_full_name: string } | null
  issues: IncidentIssue[]
}

/** Query of `GET /incidents`; each member left out when empty. */
export interface IncidentsQuery {
  status?: 'open' | 'resolved'
  client_id?: string
  monitor_id?: string
  agent_id?: string
  limit?: number
}
