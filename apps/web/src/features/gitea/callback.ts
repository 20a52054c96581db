// The Gitea sign-in's return to the app: what the query says and what to do about it.
import type { LocationQuery } from 'vue-router'

export const DESKTOP_STATE_PREFIX = 'desktop.'
export const DESKTOP_CALLBACK_LINK = 'quillbank://settings/gitea/callback'
export const EXPIRED_TEXT = 'The connection expired. Try again.'

export interface CallbackQuery {
  code: string
  state: string
  /** `error_description`, else `error`; empty when Gitea sent none. */
  error: string
}

/** The first text of a query key that may repeat. */
function first(v: LocationQuery[string] | undefined): string {
  const one = Array.isArray(v) ? v.find((x) => x !== null) : v
  return typeof one === 'string' ? one : ''
}

export function readCallbackQuery(q: LocationQuery): CallbackQuery {
  return { code: first(q.code), state: first(q.state), error: first(q.error_description) || first(q.error) }
}

export function isDesktopState(state: string): boolean {
  return state.startsWith(DESKTOP_STATE_PREFIX)
}

/** The link that hands a browser-finished sign-in back to the desktop app. */
export function desktopLink(q: CallbackQuery): string {
  const p = new URLSearchParams()
  if (q.code) p.set('code', q.code)
  p.set('state', q.state)
  if (q.error) p.set('error_description', q.error)
  return `${DESKTOP_CALLBACK_LINK}?${p.toString()}`
}

export type CallbackStep =
  { kind: 'handover'; link: string } | { kind: 'failed'; message: string } | { kind: 'exchange'; code: string; state: string }

/** What the page does with the query; `inDesktopApp` keeps a desktop state from being handed over again. */
export function callbackStep(q: CallbackQuery, inDesktopApp: boolean): CallbackStep {
  if (!inDesktopApp && isDesktopState(q.state)) return { kind: 'handover', link: desktopLink(q) }
  if (q.error) return { kind: 'failed', message: q.error }
  if (!q.code || !q.state) return { kind: 'failed', message: EXPIRED_TEXT }
  return { kind: 'exchange', code: q.code, state: q.state }
}

const CALLBACK_TEXTS: Record<string, string> = {
  gitea_linked: 'That Gitea account is already connected to another member.',
  gitea_oauth_rejected: 'The connection expired. Try again. Gitea refused the sign-in.',
  oauth_state_invalid: EXPIRED_TEXT,
}

/** The exchange's failure in words; `giteaText` is the general Gitea error mapping for the rest. */
export function callbackErrorText(code: string | undefined, giteaText: () => string): string {
  return code !== undefined && Object.hasOwn(CALLBACK_TEXTS, code) ? CALLBACK_TEXTS[code]! : giteaText()
}
