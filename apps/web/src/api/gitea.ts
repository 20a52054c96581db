import { $api } from './client'
import type { Envelope, GiteaConnection, GiteaStatus } from '@quillbank/contract'

export const giteaApi = {
  connection: () => $api<Envelope<GiteaConnection>>('/me/gitea'),
  status: (signal?: AbortSignal) => $api<Envelope<GiteaStatus>>('/gitea/status', { signal }),
}
