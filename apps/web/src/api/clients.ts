// The clients area's server calls: clients, contacts, sharing, the onboarding checklist and the user directory.
import { $api } from './client'
import type {
  ClientBody,
  ClientDetail,
  ClientRef,
  ClientRow,
  ClientShare,
  ClientStatus,
  Contact,
  ContactBody,
  DirectoryUser,
  Envelope,
  Incident,
  CompanyMember,
  OnboardingTask,
  OnboardingTaskPatch,
  Role,
} from '@quillbank/contract'

const clientPath = (id: string) => `/clients/${encodeURIComponent(id)}`
const taskPath = (id: string) => `/onboarding-tasks/${encodeURIComponent(id)}`

export const clientsApi = {
  list: (query: { search?: string; status?: ClientStatus | '' } = {}, signal?: AbortSignal) =>
    $api<Envelope<ClientRow[]>>('/clients', {
      query: { search: query.search || undefined, status: query.status || undefined },
      signal,
    }),

  getClient: (id: string, signal?: AbortSignal) => $api<Envelope<ClientDetail>>(clientPath(id), { signal }),
  getInternalClient: (signal?: AbortSignal) => $api<Envelope<ClientRef>>('/clients/internal', { signal }),
  createClient: (body: ClientBody) => $api<Envelope<ClientRef>>('/clients', { method: 'POST', body }),
  updateClient: (id: string, body: ClientBody) => $api<Envelope<unknown>>(clientPath(id), { method: 'PATCH', body }),
  setClientOwnerOnly: (id: string, ownerOnly: boolean) =>
    $api<Envelope<unknown>>(clientPath(id), { method: 'PATCH', body: { owner_only: ownerOnly } }),
  deleteClient: (id: string) => $api<Envelope<unknown>>(clientPath(id), { method: 'DELETE' }),
  listClientShares: (id: string, signal?: AbortSignal) => $api<Envelope<ClientShare[]>>(`${clientPath(id)}/shares`, { signal }),
  setClientShares: (id: string, userIds: string[]) =>
    $api<Envelope<unknown>>(`${clientPath(id)}/shares`, { method: 'PUT', body: { user_ids: userIds } }),
  createContact: (id: string, body: ContactBody) =>
    $api<Envelope<Contact>>(`${clientPath(id)}/contacts`, { method: 'POST', body }),
  updateContact: (id: string, contactId: string, body: ContactBody) =>
    $api<Envelope<Contact>>(`${clientPath(id)}/contacts/${encodeURIComponent(contactId)}`, { method: 'PATCH', body }),
  deleteContact: (id: string, contactId: string) =>
    $api<Envelope<unknown>>(`${clientPath(id)}/contacts/${encodeURIComponent(contactId)}`, { method: 'DELETE' }),
  listOnboardingTasks: (id: string, signal?: AbortSignal) =>
    $api<Envelope<OnboardingTask[]>>(`${clientPath(id)}/onboarding-tasks`, { signal }),
  createOnboardingTask: (id: string, title: string) =>
    $api<Envelope<OnboardingTask>>(`${clientPath(id)}/onboarding-tasks`, { method: 'POST', body: { title } }),
  updateOnboardingTask: (taskId: string, body: OnboardingTaskPatch) =>
    $api<Envelope<OnboardingTask>>(taskPath(taskId), { method: 'PATCH', body }),
  deleteOnboardingTask: (taskId: string) => $api<Envelope<unknown>>(taskPath(taskId), { method: 'DELETE' }),
  addDefaultOnboardingTasks: (id: string) =>
    $api<Envelope<unknown>>(`${clientPath(id)}/onboarding-tasks/defaults`, { method: 'POST' }),
  listUsersDirectory: (signal?: AbortSignal) => $api<Envelope<DirectoryUser[]>>('/users/directory', { signal }),
  listMembers: (signal?: AbortSignal) => $api<Envelope<CompanyMember[]>>('/users', { signal }),
  listClientIncidents: (id: string, signal?: AbortSignal) =>
    $api<Envelope<Incident[]>>('/incidents', { query: { client_id: id, limit: 100 }, signal }),
  ackIncident: (incidentId: string) =>
    $api<Envelope<unknown>>(`/incidents/${encodeURIComponent(incidentId)}/ack`, { method: 'POST' }),
  // The proposals area owns this endpoint; the client page only reads the newest status from it.
  listClientProposals: (id: string, signal?: AbortSignal) =>
    $api<Envelope<{ id: string; status: string; created_at: string }[]>>('/proposals', { query: { client_id: id }, signal }),
  createClientBoard: (id: string, body: { title: string; template: string } | { board_id: number }) =>
    $api<Envelope<unknown>>(`${clientPath(id)}/boards`, { method: 'POST', body }),
  unlinkClientBoard: (id: string, boardId: number) =>
    $api<Envelope<unknown>>(`${clientPath(id)}/boards/${boardId}`, { method: 'DELETE' }),
  listOrgBoards: (signal?: AbortSignal) => $api<Envelope<{ id: number; title: string }[]>>('/gitea/org-boards', { signal }),
  listRoles: (signal?: AbortSignal) => $api<Envelope<Role[]>>('/roles', { signal }),
}
