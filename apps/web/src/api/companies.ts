import { $api } from './client'
import type { Company, Envelope } from '@quillbank/contract'

export const companiesApi = {
  list: () => $api<Envelope<Company[]>>('/companies'),
  create: (name: string) => $api<Envelope<Company>>('/companies', { method: 'POST', body: { name } }),
  rename: (id: string, name: string) =>
    $api<Envelope<Company>>(`/companies/${encodeURIComponent(id)}`, { method: 'PATCH', body: { name } }),
  logo: (id: string, signal?: AbortSignal) =>
    $api<Blob>(`/companies/${encodeURIComponent(id)}/logo`, { responseType: 'blob', signal }),
}
