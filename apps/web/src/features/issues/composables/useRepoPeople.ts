// The assignees and labels of a repository, loaded together; only the newest load counts.
import { computed, toValue, type MaybeRefOrGetter } from 'vue'
import type { RepoAssignee, RepoLabel } from '@quillbank/contract'
import { useKeyedQuery } from '@/shared/composables/useKeyedQuery'
import { reachErrorText } from '@/features/projects'
import { useQxLabelStatus } from '@/features/boards'
import { api } from '@/api'
import { issueKeys } from '../queries'
import { isPlainLabel } from '../vocabulary'

export interface Option {
  label: string
  value: string
}

export function useRepoPeople(repoId: MaybeRefOrGetter<string | null | undefined>) {
  const id = () => toValue(repoId) || null
  // Cached per repository, so the second sheet on a repository shows its people and labels at once.
  const repoList = <T>(key: (repo: string) => string, call: (repo: string, signal: AbortSignal) => Promise<{ data: T[] }>) =>
    useKeyedQuery<T[] | null>(
      () => key(id() ?? 'none'),
      async ({ signal }) => {
        const r = id()
        return r ? ((await call(r, signal)).data ?? []) : null
      },
      { default: () => null, immediate: false },
    )
  const assigneesQuery = repoList<RepoAssignee>(issueKeys.assignees, api.issues.listRepoAssignees)
  const labelsQuery = repoList<RepoLabel>(issueKeys.labels, api.issues.listRepoLabels)
  const assignees = computed(() => (id() ? assigneesQuery.data.value : null))
  const labels = computed(() => (id() ? labelsQuery.data.value : null))
  const loading = computed(() => !!id() && (assigneesQuery.pending.value || labelsQuery.pending.value))
  const error = computed(() => {
    const e = assigneesQuery.error.value ?? labelsQuery.error.value
    return id() && e ? reachErrorText(e) : ''
  })

  async function load() {
    await Promise.all([assigneesQuery.refresh(), labelsQuery.refresh()])
  }

  const assigneeOptions = computed<Option[]>(() => (assignees.value ?? []).map((a) => ({ label: a.login, value: a.login })))
  const labelOptions = computed<Option[]>(() =>
    (labels.value ?? []).filter((l) => isPlainLabel(l.name)).map((l) => ({ label: l.name, value: String(l.id) })),
  )

  return { assignees, labels, loading, error, load, assigneeOptions, labelOptions }
}

/** Whether the repository lacks the type and priority labels, which the type and priority fields need. */
export function useQxLabels(repoId: MaybeRefOrGetter<string | null | undefined>) {
  // A failed load leaves the list empty: the fields stay usable and the server refuses with its own message.
  const status = useQxLabelStatus(() => toValue(repoId), { immediate: false })
  const missing = computed(() => (status.error.value ? [] : status.data.value))
  const typeLabelsMissing = computed(() => missing.value.some((n) => n.startsWith('type/') || n.startsWith('priority/')))
  return { missing, typeLabelsMissing, load: () => status.refresh() }
}
