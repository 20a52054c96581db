import { $api } from './client'
import type { ClientRow, ClientStatus, Envelope } from '@quillbank/contract'

export const clientsApi = {
  list: (query: { search?: string; status?: ClientStatus | '' } = {}, signal?: AbortSignal) =>
    $api<Envelope<ClientRow[]>>('/clients', {
      query: { search: query.search || undefined, status: query.status || undefined },
      signal,
    }),
}
