// What the personal Gitea connection page shows for a given connection state.
import type { GiteaConnection } from '@quillbank/contract'

export const EXPIRED_WARNING = 'Your Gitea connection expired. Reconnect to keep making changes.'
export const NOT_CONNECTED_TEXT =
  'Not connected. Connect to change issues and boards, and to rerun, cancel or start workflows, as yourself.'
export const NOT_CONFIGURED_TEXT = 'Gitea sign-in is not set up.'
export const LOAD_FAILED_TEXT = 'Could not load your Gitea connection. Try again in a moment.'

export interface ConnectionInput {
  loaded: boolean
  notConfigured: boolean
  gitea: GiteaConnection | null
}

export type ConnectionView =
  | { kind: 'loading' }
  | { kind: 'not-configured' }
  | { kind: 'failed' }
  | { kind: 'connected'; warning: boolean; login: string; expiresAt: string | null }
  | { kind: 'not-connected'; warning: boolean; button: string }

export function connectionView(s: ConnectionInput): ConnectionView {
  if (s.notConfigured) return { kind: 'not-configured' }
  if (!s.loaded) return { kind: 'loading' }
  if (!s.gitea) return { kind: 'failed' }
  const warning = s.gitea.reconnect_required === true
  if (s.gitea.connected) return { kind: 'connected', warning, login: s.gitea.login, expiresAt: s.gitea.expires_at }
  return { kind: 'not-connected', warning, button: warning ? 'Reconnect Gitea' : 'Connect Gitea' }
}
