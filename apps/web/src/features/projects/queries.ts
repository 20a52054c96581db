// Cache keys of the projects area, and the project list every screen shares: one endpoint, one key.
import type { Project } from '@quillbank/contract'
import { api } from '@/api'
import { useKeyedQuery } from '@/shared/composables/useKeyedQuery'
import { useAuthStore } from '@/features/session'

export const projectKeys = {
  /** `/projects`, optionally of one client ('' for all). */
  list: (clientId = '') => `projects-list-${clientId}`,
  detail: (id: string) => `project-${id}`,
  giteaStatus: () => 'gitea-status',
  clients: () => 'projects-clients',
  sidebar: () => 'sidebar-projects',
  overview: (id: string) => `project-overview-${id}`,
  overviewBoard: (id: string, repoId: string, boardId: number) => `project-overview-board-${id}-${repoId}-${boardId}`,
  ci: (id: string) => `project-ci-${id}`,
  boards: (id: string, repoIds: readonly string[]) => `project-boards-${id}:${repoIds.join(',')}`,
  settings: (id: string) => `project-settings-${id}`,
  members: (kind: 'project' | 'client', id: string) => `${kind}-members-${id}`,
}

/** The projects the caller sees (none without `projects.read`), optionally of one client. */
export function fetchProjectList(clientId: string, signal: AbortSignal): Promise<Project[]> {
  if (!useAuthStore().can('projects.read')) return Promise.resolve([])
  return api.projects.list({ client_id: clientId }, signal).then((reply) => reply.data ?? [])
}

/** The project list as a screen shows it: null until the first answer. */
export function useProjectList(clientId: () => string = () => '', options: { immediate?: boolean } = {}) {
  return useKeyedQuery<Project[] | null>(
    () => projectKeys.list(clientId()),
    ({ signal }) => fetchProjectList(clientId(), signal),
    { default: () => null, immediate: options.immediate },
  )
}
