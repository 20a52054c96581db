import { $api } from './client'
import type { Envelope, Incident, IncidentsQuery } from '@quillbank/contract'

export const incidentsApi = {
  list: (query: IncidentsQuery = {}, signal?: AbortSignal) =>
    $api<Envelope<Incident[]>>('/incidents', { query: { ...query }, signal }),
}
