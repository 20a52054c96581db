// The assignees and labels of a repository, loaded together; only the newest load counts.
import { computed, shallowRef, toValue, watch, type MaybeRefOrGetter } from 'vue'
import type { RepoAssignee, RepoLabel } from '@quillbank/contract'
import { cachedValue } from '@/shared/composables/useKeyedQuery'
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
  const assignees = shallowRef<RepoAssignee[] | null>(null)
  const labels = shallowRef<RepoLabel[] | null>(null)
  const loading = shallowRef(false)
  const error = shallowRef('')
  let seq = 0

  async function load() {
    const id = toValue(repoId)
    const mine = ++seq
    error.value = ''
    if (!id) {
      assignees.value = null
      labels.value = null
      loading.value = false
      return
    }
    assignees.value = cachedValue<RepoAssignee[]>(issueKeys.assignees(id)) ?? null
    labels.value = cachedValue<RepoLabel[]>(issueKeys.labels(id)) ?? null
    loading.value = true
    try {
      const [a, l] = await Promise.all([api.issues.listRepoAssignees(id), api.issues.listRepoLabels(id)])
      if (mine !== seq) return
      assignees.value = a.data ?? []
      labels.value = l.data ?? []
    } catch (e) {
      if (mine !== seq) return
      error.value = reachErrorText(e)
    } finally {
      if (mine === seq) loading.value = false
    }
  }

  watch(
    () => toValue(repoId),
    () => void load(),
  )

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
