import type { GiteaConnection } from '@quillbank/contract'
import { HttpError } from '../../lib/http.ts'

export type GiteaRec = GiteaConnection

export interface GiteaState {
  /** Each user's connection, by user id. */
  gitea: Record<string, GiteaRec>
}

export const giteaState = (): GiteaState => ({ gitea: {} })

export const giteaNotConfigured = () => new HttpError(503, 'gitea_not_configured', 'Gitea is not configured on this server.')
