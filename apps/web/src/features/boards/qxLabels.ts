// Which of the type and priority labels a repository lacks: one query for the board's notice and the issue forms.
import { useKeyedQuery } from '@/shared/composables/useKeyedQuery'
import { api } from '@/api'
import { boardKeys } from './queries'

export function useQxLabelStatus(repoId: () => string | null | undefined, options: { immediate?: boolean } = {}) {
  return useKeyedQuery<string[]>(
    () => (repoId() ? boardKeys.qxLabels(repoId()!) : `${boardKeys.qxLabels('')}none`),
    async ({ signal }) => {
      const id = repoId()
      if (!id) return []
      return ((await api.boards.getQxLabelStatus(id, signal)).data?.missing ?? []).map((m) => m.name)
    },
    { default: () => [], immediate: options.immediate },
  )
}
