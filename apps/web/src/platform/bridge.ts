// The page runtime of the desktop shell. This file is the only code that touches `window.quillbank`.
//
// Inside the shell the page is served from the custom scheme origin `qbapp://app`, the webview's user agent
// carries "Quillbank/<version>", and a script injected at document start provides:
//
//   window.quillbank = {
//     call(service, method, ...args): Promise<any>   // JSON in and out; bytes as Base64 text;
//                                                    // an error rejects with Error(message = the error text)
//     on(event, cb: (data) => void): () => void      // application events; returns the unsubscribe function
//     emit(event, data?): void                       // to every window, this one included
//     env: { os: 'linux' | 'darwin' | 'windows', arch: string, windowId?: string }
//   }
//
// The shell also writes `window.__QUILLBANK_SERVER__` (the chosen server origin, possibly empty) into index.html.

export interface BridgeEnv {
  os: 'linux' | 'darwin' | 'windows'
  arch: string
  windowId?: string
}

export interface PageRuntime {
  call(service: string, method: string, ...args: unknown[]): Promise<unknown>
  on(event: string, cb: (data: unknown) => void): () => void
  emit(event: string, data?: unknown): void
  env: BridgeEnv
}

declare global {
  interface Window {
    quillbank?: PageRuntime
    __QUILLBANK_SERVER__?: unknown
  }
}

export const APP_SCHEME = 'qbapp:'
export const USER_AGENT_MARKER = 'Quillbank/'

// Services the shell's framework layer registers beside the application's own bound services.
export const FRAMEWORK = {
  browser: { service: 'Browser', open: 'OpenURL' },
  window: { service: 'Window', close: 'Close' },
  notifications: {
    service: 'Notifications',
    isAuthorized: 'CheckAuthorization',
    requestAuthorization: 'RequestAuthorization',
    send: 'SendNotification',
  },
} as const

// Events the framework's updater sends to the page while it works.
export const UPDATER_EVENTS = {
  available: 'updater:available',
  downloadStarted: 'updater:download-started',
  progress: 'updater:progress',
  verifying: 'updater:verifying',
  installing: 'updater:installing',
  ready: 'updater:ready',
  error: 'updater:error',
} as const

function runtime(): PageRuntime | undefined {
  if (typeof window === 'undefined') return undefined
  const rt = window.quillbank
  return rt && typeof rt.call === 'function' ? rt : undefined
}

/** The runtime's environment, when the page runs inside the shell. */
export function bridgeEnv(): BridgeEnv | undefined {
  const env = runtime()?.env
  return env && typeof env === 'object' ? env : undefined
}

/** Calls a bound method. Rejects when there is no shell, or with the shell's error text. */
export async function callService<T = unknown>(service: string, method: string, ...args: unknown[]): Promise<T> {
  const rt = runtime()
  if (!rt) throw new Error('desktop bridge unavailable')
  try {
    return (await rt.call(service, method, ...args)) as T
  } catch (e) {
    throw e instanceof Error ? e : new Error(String(e))
  }
}

/** An event's data arrives as the value itself or as the first element of a list. */
export function eventValue(data: unknown): unknown {
  return Array.isArray(data) ? data[0] : data
}

/** Listens to an application event; the handler gets the unwrapped value. A no-op without a shell. */
export function onEvent(name: string, handler: (value: unknown) => void): () => void {
  const rt = runtime()
  if (!rt) return () => {}
  try {
    const off = rt.on(name, (data) => handler(eventValue(data)))
    return typeof off === 'function' ? off : () => {}
  } catch {
    return () => {}
  }
}

/** Sends an application event to every window. Errors are swallowed: events are a comfort, not a duty. */
export function emitEvent(name: string, data?: unknown): void {
  try {
    runtime()?.emit(name, data)
  } catch {
    // an event that cannot be sent is dropped
  }
}
