import { $api } from './client'
import type { Envelope, Sprint } from '@quillbank/contract'

export const sprintsApi = {
  list: (scope: 'project' | 'client', scopeId: string, signal?: AbortSignal) =>
    $api<Envelope<Sprint[]>>('/sprints', { query: { scope, scope_id: scopeId }, signal }),
}
