// The caller's work answer, shared by Home (`home-work`) and My work (`my-work`) under their own keys.
import { useApi } from '@/api'
import type { MyWork } from '@quillbank/contract'
import { useKeyedQuery } from '@/shared/composables/useKeyedQuery'

export function useMyWork(key: 'my-work' | 'home-work') {
  const api = useApi()
  return useKeyedQuery<MyWork | null>(key, async ({ signal }) => (await api.work.mine(signal)).data ?? null, {
    default: () => null,
  })
}
