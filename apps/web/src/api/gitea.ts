import { $api } from './client'
import type { Envelope, GiteaConnection, GiteaStatus } from '@quillbank/contract'

export const giteaApi = {
  getMyGitea: () => $api<Envelope<GiteaConnection>>('/me/gitea'),
  getGiteaStatus: (signal?: AbortSignal) => $api<Envelope<GiteaStatus>>('/gitea/status', { signal }),
}
