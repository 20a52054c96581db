// Facts about where this page runs, computed once when the module loads.
import { APP_SCHEME, USER_AGENT_MARKER, bridgeEnv } from './bridge'

export const WINDOW_KEY = 'quillbank:window'

export function detectDesktop(input: { hasRuntimeEnv: boolean; userAgent: string; protocol: string }): boolean {
  return input.hasRuntimeEnv || input.userAgent.includes(USER_AGENT_MARKER) || input.protocol === APP_SCHEME
}

/**
 * The server the page talks to. The shell injects its choice (empty: none chosen yet); without the global the
 * build's default origin is used, and a browser without one talks to the origin that served it.
 */
export function resolveServerOrigin(input: {
  injected: unknown
  defaultOrigin: string
  desktop: boolean
  pageOrigin: string
}): string {
  if (typeof input.injected === 'string') return input.injected
  if (input.defaultOrigin) return input.defaultOrigin
  return input.desktop ? '' : input.pageOrigin
}

/** The settings window is opened with `window=settings`; session storage remembers it across reloads. */
export function detectSettingsWindow(desktop: boolean, search: string, storage: () => Storage): boolean {
  if (!desktop) return false
  const fromQuery = new URLSearchParams(search).get('window') === 'settings'
  try {
    const s = storage()
    if (fromQuery) s.setItem(WINDOW_KEY, 'settings')
    return s.getItem(WINDOW_KEY) === 'settings'
  } catch {
    return fromQuery
  }
}

const hasWindow = typeof window !== 'undefined'
const userAgent = typeof navigator !== 'undefined' ? navigator.userAgent : ''

export const isDesktop = detectDesktop({
  hasRuntimeEnv: bridgeEnv() !== undefined,
  userAgent,
  protocol: hasWindow ? window.location.protocol : '',
})

export const isMacDesktop = isDesktop && userAgent.includes('Macintosh')

export const serverOrigin = resolveServerOrigin({
  injected: hasWindow ? window.__QUILLBANK_SERVER__ : undefined,
  defaultOrigin: __DEFAULT_SERVER_ORIGIN__,
  desktop: isDesktop,
  pageOrigin: hasWindow ? window.location.origin : '',
})

export const isSettingsWindow = hasWindow
  ? detectSettingsWindow(isDesktop, window.location.search, () => window.sessionStorage)
  : false

/** Random per page load; lets a window ignore the app events it sent itself. */
export const windowId = Math.random().toString(36).slice(2, 12) + Date.now().toString(36)
