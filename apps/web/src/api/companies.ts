import { $api } from './client'
import type { Company, Envelope } from '@quillbank/contract'

export const companiesApi = {
  listCompanies: () => $api<Envelope<Company[]>>('/companies'),
  createCompany: (name: string) => $api<Envelope<Company>>('/companies', { method: 'POST', body: { name } }),
  renameCompany: (id: string, name: string) =>
    $api<Envelope<Company>>(`/companies/${encodeURIComponent(id)}`, { method: 'PATCH', body: { name } }),
  getCompanyLogo: (id: string, signal?: AbortSignal) =>
    $api<Blob>(`/companies/${encodeURIComponent(id)}/logo`, { responseType: 'blob', signal }),
}
