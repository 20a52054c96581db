import { $api } from './client'
import type { Envelope, InstanceReply, SetupBody, SetupResult } from '@quillbank/contract'

export const instanceApi = {
  getInstance: () => $api<InstanceReply>('/instance'),
  completeSetup: (body: SetupBody) => $api<Envelope<SetupResult>>('/setup', { method: 'POST', body }),
}
