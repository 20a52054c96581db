// The caller's work answer, shared by Home and My work under one key.
import { useApi } from '@/api'
import type { MyWork } from '@quillbank/contract'
import { useKeyedQuery } from '@/shared/composables/useKeyedQuery'
import { workKeys } from '../queries'

export function useMyWork() {
  const api = useApi()
  return useKeyedQuery<MyWork | null>(workKeys.mine(), async ({ signal }) => (await api.work.mine(signal)).data ?? null, {
    default: () => null,
  })
}
