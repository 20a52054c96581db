import type { ClientRow } from '@quillbank/contract'
import { type Access, canSeeClient } from '../../core/access.ts'
import type { Store } from '../../core/store.ts'

export interface ClientRec
  extends Pick<ClientRow, 'id' | 'name' | 'legal_name' | 'tax_id' | 'email' | 'phone' | 'notes' | 'status' | 'owner_only' | 'is_internal'> {
  company_id: string
  account_owner_id: string | null
}

export interface ClientsState {
  clients: ClientRec[]
}

export const clientsState = (): ClientsState => ({ clients: [] })

export function visibleClients(store: Store, a: Access): ClientRec[] {
  return store.state.clients.filter((c) => canSeeClient(a, c)).sort((x, y) => Number(y.is_internal) - Number(x.is_internal) || x.name.localeCompare(y.name))
}
