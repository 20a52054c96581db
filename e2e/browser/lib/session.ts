import type { Page } from 'playwright-core'
import type { SignIn } from './users.ts'

export interface Tokens {
  access_token: string
  refresh_token: string
}

/**
 * Sign in through the API. With a page, the tokens go into the page origin's storage as the client keeps them
 * after a sign-in with "Remember me" (`qx:access_token`, `qx:refresh_token`, JSON values), and the page opens
 * `path` (default `/`). With a server address only, the tokens are returned for API calls.
 */
export async function signInThroughApi(target: Page | string, user: SignIn, opts: { baseUrl?: string; path?: string } = {}): Promise<Tokens> {
  const base = typeof target === 'string' ? target : (opts.baseUrl ?? new URL(target.url()).origin)
  if (!/^https?:/.test(base)) throw new Error('signInThroughApi: give the server address as baseUrl when the page has not opened it yet')
  const res = await fetch(`${base}/api/v1/auth/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', accept: 'application/json' },
    body: JSON.stringify({ username: user.username, password: user.password }),
  })
  const body = (await res.json()) as { data?: Tokens; error?: string }
  if (!res.ok || !body.data) throw new Error(`sign-in as ${user.username} failed: ${res.status} ${body.error ?? ''}`)
  const tokens = { access_token: body.data.access_token, refresh_token: body.data.refresh_token }
  if (typeof target !== 'string') {
    // Any same-origin document that is not the app itself will do for writing the storage.
    await target.goto(`${base}/ui-manifest.json`)
    await target.evaluate((t) => {
      localStorage.setItem('qx:access_token', JSON.stringify(t.access_token))
      localStorage.setItem('qx:refresh_token', JSON.stringify(t.refresh_token))
    }, tokens)
    await target.goto(`${base}${opts.path ?? '/'}`)
  }
  return tokens
}

/** A signed-in API call, for setting up data a test needs. */
export async function apiCall<T = unknown>(base: string, token: string, path: string, init: { method?: string; body?: unknown; companyId?: string } = {}): Promise<{ status: number; body: T }> {
  const headers: Record<string, string> = { accept: 'application/json', authorization: `Bearer ${token}` }
  if (init.body !== undefined) headers['content-type'] = 'application/json'
  if (init.companyId) headers['x-company-id'] = init.companyId
  const res = await fetch(`${base}/api/v1${path}`, { method: init.method ?? (init.body === undefined ? 'GET' : 'POST'), headers, body: init.body === undefined ? undefined : JSON.stringify(init.body) })
  return { status: res.status, body: (await res.json().catch(() => null)) as T }
}
