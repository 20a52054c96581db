// Cache keys of the clients area, and the client list the filters and settings share.
import type { ClientDetail, ClientRow, Project } from '@quillbank/contract'
import { api } from '@/api'
import { primeQuery, useKeyedQuery } from '@/shared/composables/useKeyedQuery'
import { useAuthStore } from '@/features/session'

export const clientKeys = {
  /** `/clients` without filters. */
  list: () => 'clients-list',
  /** `/clients` as the client list asks for it; with no filter at all it is the plain list. */
  filtered: (search: string, status: string) =>
    search === '' && status === 'all' ? clientKeys.list() : `clients-list-${search}-${status}`,
  client: (id: string) => `client-${id}`,
  onboarding: (id: string) => `onboarding-tasks-${id}`,
  shares: (id: string) => `client-owner-shares-${id}`,
  incidents: (id: string) => `client-incidents-${id}`,
  proposals: (id: string) => `client-proposals-${id}`,
  directory: () => 'users-directory',
  internalProjects: () => 'internal-projects',
}

/** Every client the caller may read (none without `clients.read`). */
export function useClientList(options: { immediate?: boolean } = {}) {
  const auth = useAuthStore()
  return useKeyedQuery<ClientRow[]>(
    clientKeys.list(),
    async ({ signal }) => (auth.can('clients.read') ? ((await api.clients.list({}, signal)).data ?? []) : []),
    { default: () => [], immediate: options.immediate },
  )
}

/** One client with its projects, as its page shows it. */
export const loadClient = async (id: string, signal?: AbortSignal): Promise<ClientDetail> =>
  (await api.clients.getClient(id, signal)).data

/** The internal client and its projects, as the Internal page shows them. */
export async function loadInternalProjects(signal?: AbortSignal): Promise<{ clientId: string; projects: Project[] }> {
  const { id } = (await api.clients.getInternalClient(signal)).data
  const projects = (await api.projects.list({ client_id: id }, signal)).data ?? []
  return { clientId: id, projects }
}

/**
 * Reloads what a client's page (or, for the internal client, the Internal page) shows, also while that page is
 * closing: after a project is added there, going back lists it at once.
 */
export function refreshClient(id: string, internal = false): Promise<void> {
  if (internal) return primeQuery(clientKeys.internalProjects(), () => loadInternalProjects())
  return primeQuery(clientKeys.client(id), () => loadClient(id))
}
