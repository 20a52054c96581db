// The assignees and labels the filters offer: one repository's, or the union of several (failures left out).
import { computed, toValue, type MaybeRefOrGetter } from 'vue'
import { mergeLabels } from '@/features/boards'
import { useKeyedQuery } from '@/shared/composables/useKeyedQuery'
import { api } from '@/api'
import { issueListKeys } from '../queries'

export interface ListOptions {
  assignees: string[]
  labels: string[]
}

export function useListOptions(repoIds: MaybeRefOrGetter<readonly string[]>) {
  const ids = computed(() => [...toValue(repoIds)])
  const query = useKeyedQuery<ListOptions>(
    () => issueListKeys.options(ids.value),
    async ({ signal }) => {
      const [people, labels] = await Promise.all([
        Promise.allSettled(ids.value.map((id) => api.issues.listRepoAssignees(id, signal))),
        Promise.allSettled(ids.value.map((id) => api.issues.listRepoLabels(id, signal))),
      ])
      const logins = new Set<string>()
      for (const r of people) if (r.status === 'fulfilled') for (const a of r.value.data ?? []) logins.add(a.login)
      const lists = labels.flatMap((r) => (r.status === 'fulfilled' ? [r.value.data ?? []] : []))
      return { assignees: [...logins].sort((a, b) => a.localeCompare(b)), labels: mergeLabels(lists).map((l) => l.name) }
    },
    { default: () => ({ assignees: [], labels: [] }), staleTime: 60_000 },
  )
  return query
}
