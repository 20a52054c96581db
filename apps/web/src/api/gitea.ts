import { $api } from './client'
import type { Envelope, GiteaConnection } from './types'

export const giteaApi = {
  getMyGitea: () => $api<Envelope<GiteaConnection>>('/me/gitea'),
}
