// Calls of the server's API, and signing in through it.
import type { LoginResult } from '@quillbank/contract'
import type { SignIn } from './users.ts'

export interface CallInit {
  /** Default GET, or POST when there is a body. */
  method?: string
  /** An access token, sent as `Authorization: Bearer`. */
  token?: string
  /** Sent as JSON. */
  body?: unknown
  /** Sent as `X-Company-ID`. */
  companyId?: string
  headers?: Record<string, string>
}

export interface CallResult<T = any> {
  status: number
  /** The reply as JSON; its text when it is not JSON; null when empty. */
  body: T
  headers: Headers
}

/** A call of the server at `base`. Paths under `/api/` or `/__dev` are taken as they are, others under `/api/v1`. */
export async function call<T = any>(base: string, path: string, init: CallInit = {}): Promise<CallResult<T>> {
  const headers: Record<string, string> = { accept: 'application/json', ...init.headers }
  if (init.token) headers['authorization'] = `Bearer ${init.token}`
  if (init.companyId) headers['x-company-id'] = init.companyId
  if (init.body !== undefined) headers['content-type'] = 'application/json'
  const url = base + (path.startsWith('/__dev') || path.startsWith('/api/') ? path : `/api/v1${path}`)
  const res = await fetch(url, {
    method: init.method ?? (init.body === undefined ? 'GET' : 'POST'),
    headers,
    body: init.body === undefined ? undefined : JSON.stringify(init.body),
  })
  const text = await res.text()
  let body: any = text === '' ? null : text
  try {
    if (text !== '') body = JSON.parse(text)
  } catch {
    // not JSON: the text stands
  }
  return { status: res.status, body, headers: res.headers }
}

export type Tokens = Pick<LoginResult, 'access_token' | 'refresh_token'>

/** Signs in through the API; throws unless the server accepts. */
export async function signIn(base: string, user: SignIn): Promise<Tokens> {
  const r = await call<{ data?: LoginResult; error?: string }>(base, '/auth/login', {
    body: { username: user.username, password: user.password },
  })
  if (r.status !== 200 || !r.body?.data)
    throw new Error(`sign-in as ${user.username} failed: ${r.status} ${JSON.stringify(r.body)}`)
  return { access_token: r.body.data.access_token, refresh_token: r.body.data.refresh_token }
}
