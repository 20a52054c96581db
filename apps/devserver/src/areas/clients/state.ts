import type { ClientRow } from '@quillbank/contract'
import { type Access, canSeeClient } from '../../core/access.ts'
import type { Store } from '../../core/store.ts'

export interface ClientRec extends Pick<
  ClientRow,
  'id' | 'name' | 'legal_name' | 'tax_id' | 'email' | 'phone' | 'notes' | 'status' | 'owner_only' | 'is_internal'
> {
  company_id: string
  account_owner_id: string | null
  /** Who sees the client while it is Owner only, besides Owner-only holders. */
  shared_with?: string[]
  created_at?: string
}

export interface ContactRec {
  id: string
  client_id: string
  name: string
  role: string
  email: string
  phone: string
}

export interface OnboardingTaskRec {
  id: string
  client_id: string
  title: string
  done: boolean
  done_by_id: string | null
}

export interface ClientsState {
  clients: ClientRec[]
  contacts: ContactRec[]
  onboarding_tasks: OnboardingTaskRec[]
}

export const clientsState = (): ClientsState => ({ clients: [], contacts: [], onboarding_tasks: [] })

/** What "Add standard items" appends, skipping titles the checklist already has. */
export const STANDARD_ONBOARDING_TASKS = [
  'Contract signed',
  'Deposit received',
  'Access to existing systems handed over',
  'Kickoff meeting held',
]

export function visibleClients(store: Store, a: Access): ClientRec[] {
  return store.state.clients
    .filter((c) => canSeeClient(a, c))
    .sort((x, y) => Number(y.is_internal) - Number(x.is_internal) || x.name.localeCompare(y.name))
}
