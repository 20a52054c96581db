// Sprint options for boards and issue lists. Kept light: the app registers it for boards at start-up.
import { computed } from 'vue'
import type { Sprint } from '@quillbank/contract'
import { api } from '@/api'
import { useKeyedQuery } from '@/shared/composables/useKeyedQuery'
import { useAuthStore } from '@/features/session'
import { sprintKeys } from '../queries'
import { selectableOrder, uniqueById } from '../order'

type Id = () => string | null | undefined

/**
 * The sprints of a project and of a client, together: `list`, the `active` one, `selectable` (active, planned,
 * closed, newest first) and `loaded`. Failures leave a side out; callers without `projects.read` get none.
 */
export function useSprintOptions(projectId: Id, clientId: Id = () => null) {
  const auth = useAuthStore()
  const query = useKeyedQuery<Sprint[] | null>(
    () => sprintKeys.options(projectId() || '', clientId() || ''),
    async ({ signal }) => {
      const p = projectId()
      const c = clientId()
      if (!auth.can('projects.read') || (!p && !c)) return []
      const calls = [p ? api.sprints.list('project', p, signal) : null, c ? api.sprints.list('client', c, signal) : null]
      const results = await Promise.allSettled(calls.filter((x) => x !== null))
      return uniqueById(results.flatMap((r) => (r.status === 'fulfilled' ? (r.value.data ?? []) : [])))
    },
    { default: () => null },
  )
  const list = computed(() => query.data.value ?? [])
  return {
    list,
    active: computed(() => list.value.find((s) => s.state === 'active') ?? null),
    selectable: computed(() => selectableOrder(list.value)),
    loaded: computed(() => query.data.value !== null),
    refresh: () => query.refresh(),
  }
}
