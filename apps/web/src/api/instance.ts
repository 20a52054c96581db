import { $api } from './client'
import type { Envelope, InstanceReply, SetupBody, SetupResult } from '@quillbank/contract'

export const instanceApi = {
  get: () => $api<InstanceReply>('/instance'),
  completeSetup: (body: SetupBody) => $api<Envelope<SetupResult>>('/setup', { method: 'POST', body }),
}
