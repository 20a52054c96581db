import type { Incident } from '@quillbank/contract'

export interface IncidentRec extends Pick<
  Incident,
  | 'id'
  | 'kind'
  | 'cause'
  | 'started_at'
  | 'resolved_at'
  | 'acknowledged_at'
  | 'in_maintenance'
  | 'service'
  | 'monitor'
  | 'agent'
  | 'issues'
> {
  company_id: string
  client_id: string
  acknowledged_by_id: string | null
  project_id: string | null
}

export interface IncidentsState {
  incidents: IncidentRec[]
}

export const incidentsState = (): IncidentsState => ({ incidents: [] })
