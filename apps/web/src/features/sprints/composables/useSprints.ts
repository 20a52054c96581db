// What the caller may do in a sprint's scope, and the sprint column check.
import { computed } from 'vue'
import type { ClientDetail, Project, ProjectRole } from '@quillbank/contract'
import { api, clientBoardsBase, repoBoardsBase } from '@/api'
import { useKeyedQuery } from '@/shared/composables/useKeyedQuery'
import { useAuthStore } from '@/features/session'
import { useClientRepos } from '@/features/boards'
import { sprintKeys } from '../queries'
import type { SprintScope } from '../sprints'

type Id = () => string | null | undefined

export interface ScopeRepo {
  id: string
  full_name: string
  role: ProjectRole
}

/** The scope's repositories and the caller's roles in them, and what that allows. */
export function useSprintScope(scope: () => SprintScope | null | undefined, id: Id) {
  const auth = useAuthStore()
  const project = useKeyedQuery<Project | null>(
    () => sprintKeys.scopeProject(scope() === 'project' ? id() || '' : ''),
    async ({ signal }) => (scope() === 'project' && id() ? ((await api.projects.get(id()!, signal)).data ?? null) : null),
    { default: () => null },
  )
  const clientRepos = useClientRepos(() => (scope() === 'client' ? id() || undefined : undefined))
  const client = useKeyedQuery<ClientDetail | null>(
    () => sprintKeys.scopeClient(scope() === 'client' ? id() || '' : ''),
    async ({ signal }) => (scope() === 'client' && id() ? ((await api.clients.getClient(id()!, signal)).data ?? null) : null),
    { default: () => null },
  )
  const repos = computed<ScopeRepo[]>(() => {
    if (scope() === 'client') return clientRepos.data.value.map((r) => ({ id: r.id, full_name: r.full_name, role: r.role }))
    const p = project.data.value
    return (p?.repos ?? []).map((r) => ({ id: r.id, full_name: r.full_name, role: p?.my_role ?? 'read' }))
  })
  const roles = computed(() => repos.value.map((r) => r.role))
  const canPlan = computed(() => auth.can('projects.write') || roles.value.some((r) => r === 'dev' || r === 'pm'))
  const canWrite = computed(() => canPlan.value && auth.giteaConnected)
  const needsConnect = computed(() => canPlan.value && auth.giteaLoaded && !auth.giteaConnected && !auth.giteaNotConfigured)
  const scopeName = computed(() => (scope() === 'client' ? (client.data.value?.name ?? '') : (project.data.value?.name ?? '')))
  const kanban = computed(() => scope() === 'project' && project.data.value?.methodology === 'kanban')
  return { repos, roles, canPlan, canWrite, needsConnect, scopeName, kanban }
}

/**
 * Whether a repository (and for a client scope, the client) has a board with a sprint column: worked out once
 * per repository and client for the life of the caller, each board read in turn; any failure counts as no.
 */
export function useSprintColumnCheck() {
  const known = new Map<string, Promise<boolean>>()
  async function anyBoard(
    listBoards: () => Promise<{ id: number }[]>,
    getBoard: (id: number) => Promise<{ sprint_column_id: number | null }>,
  ) {
    try {
      for (const b of await listBoards()) if ((await getBoard(b.id)).sprint_column_id != null) return true
    } catch {
      return false
    }
    return false
  }
  return function hasSprintColumn(repoId: string, clientId?: string | null): Promise<boolean> {
    const key = `${repoId}|${clientId ?? ''}`
    let found = known.get(key)
    if (!found) {
      found = (async () => {
        const repo = await anyBoard(
          async () => (await api.boards.listBoards(repoBoardsBase(repoId))).data ?? [],
          async (id) => (await api.boards.getBoard(repoBoardsBase(repoId), id)).data,
        )
        if (repo || !clientId) return repo
        return anyBoard(
          async () => (await api.boards.listBoards(clientBoardsBase(clientId))).data ?? [],
          async (id) => (await api.boards.getBoard(clientBoardsBase(clientId), id)).data,
        )
      })()
      known.set(key, found)
    }
    return found
  }
}
