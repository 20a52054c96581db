// Cache keys of the clients area, and the client list the filters and settings share.
import type { ClientRow } from '@quillbank/contract'
import { api } from '@/api'
import { useKeyedQuery } from '@/shared/composables/useKeyedQuery'
import { useAuthStore } from '@/features/session'

export const clientKeys = {
  /** `/clients` without filters. */
  list: () => 'clients-list',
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
