// The client's single road to the server: `$api`, its error model and the shared token refresh.
import { ofetch } from 'ofetch'
import { runtimeConfig } from '@/platform/config'
import { readJson } from '@/platform/storage'
import type { ApiErrorBody } from '@quillbank/contract'

export const REQUEST_TIMEOUT_MS = 15_000
export const NETWORK_ERROR_TEXT = 'Could not reach the server. Check your connection and try again.'
export const TIMEOUT_ERROR_TEXT = 'The server took too long to answer. Try again.'
export const FALLBACK_ERROR_TEXT = 'Something went wrong. Try again.'

export type HttpMethod = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE'

export interface ApiRequestOptions {
  method?: HttpMethod
  /** A plain object travels as JSON, a FormData as multipart. */
  body?: object | FormData
  /** Keys whose value is undefined are left out. */
  query?: Record<string, unknown>
  responseType?: 'blob' | 'text'
  signal?: AbortSignal
  headers?: Record<string, string>
}

export interface ApiErrorData {
  error?: string
  code?: string
}

/** A failed call: `statusCode` is missing when no reply arrived (network failure, time-out). */
export class ApiError extends Error {
  readonly statusCode?: number
  readonly statusMessage?: string
  readonly data?: ApiErrorData

  constructor(message: string, init: { statusCode?: number; statusMessage?: string; data?: ApiErrorData; cause?: unknown } = {}) {
    super(message, init.cause === undefined ? undefined : { cause: init.cause })
    this.name = 'ApiError'
    this.statusCode = init.statusCode
    this.statusMessage = init.statusMessage
    this.data = init.data
  }
}

/** One line for the user, whatever went wrong. */
export function errorMessage(e: unknown): string {
  const err = e as { data?: { error?: unknown }; statusMessage?: unknown; message?: unknown } | null | undefined
  const candidates = [err?.data?.error, err?.statusMessage, err?.message]
  for (const c of candidates) if (typeof c === 'string' && c.trim() !== '') return c
  return FALLBACK_ERROR_TEXT
}

export function statusOf(e: unknown): number | undefined {
  const s = (e as { statusCode?: unknown } | null)?.statusCode
  return typeof s === 'number' ? s : undefined
}

/** A failure worth waiting out: no reply at all, or a status that says "later". */
export function isTransient(e: unknown): boolean {
  if (!(e instanceof ApiError)) return false
  const s = e.statusCode
  return s === undefined || s === 408 || s === 429 || s >= 500
}

/** What the client needs to know about the session; the auth store provides it. */
export interface ApiSession {
  accessToken(): string | null | undefined
  companyId(): string | null | undefined
  refresh(): Promise<unknown>
  /** After a refresh that failed for good. */
  signOut(): unknown
  recoverCompany(): Promise<unknown>
  navigate(path: string): unknown
  /** Called after a successful change; the settings window tells the main window. */
  changed?(path: string, method: HttpMethod): void
}

let session: ApiSession | undefined

export function setApiSession(next: ApiSession | undefined) {
  session = next
}

const SIGN_PATHS = new Set(['/auth/login', '/auth/refresh', '/auth/logout'])

/** The path without query or fragment and without a trailing slash. */
export function barePath(path: string): string {
  const p = path.split(/[?#]/, 1)[0].replace(/\/+$/, '')
  return p === '' ? '/' : p
}

function cleanQuery(query: Record<string, unknown> | undefined) {
  if (!query) return undefined
  const out: Record<string, unknown> = {}
  for (const [k, v] of Object.entries(query)) if (v !== undefined) out[k] = v
  return out
}

function acceptLanguage(): string {
  const stored = readJson<unknown>('local', 'qx:i18n_redirected')
  return typeof stored === 'string' && stored !== '' ? stored : 'uk'
}

function combineSignals(a: AbortSignal | undefined, b: AbortSignal): AbortSignal {
  if (!a) return b
  if (typeof AbortSignal.any === 'function') return AbortSignal.any([a, b])
  const c = new AbortController()
  const stop = (s: AbortSignal) => () => c.abort(s.reason)
  if (a.aborted) c.abort(a.reason)
  else if (b.aborted) c.abort(b.reason)
  a.addEventListener('abort', stop(a), { once: true })
  b.addEventListener('abort', stop(b), { once: true })
  return c.signal
}

async function parseErrorBody(data: unknown): Promise<Partial<ApiErrorBody>> {
  let value = data
  // Byte downloads get their error body as a Blob (not always this realm's Blob class).
  if (value && typeof value === 'object' && typeof (value as Blob).text === 'function') value = await (value as Blob).text()
  if (typeof value === 'string') {
    try {
      value = JSON.parse(value)
    } catch {
      return {}
    }
  }
  return value && typeof value === 'object' ? (value as Partial<ApiErrorBody>) : {}
}

async function sendOnce<T>(path: string, o: ApiRequestOptions, method: HttpMethod): Promise<T> {
  const timeout = AbortSignal.timeout(REQUEST_TIMEOUT_MS)
  const headers: Record<string, string> = { 'Accept-Language': acceptLanguage(), ...o.headers }
  if (!o.responseType) headers.Accept = 'application/json'
  const token = session?.accessToken()
  if (token) headers.Authorization = `Bearer ${token}`
  const company = session?.companyId()
  if (company) headers['X-Company-ID'] = String(company)

  let res
  try {
    res = await ofetch.raw(path, {
      baseURL: runtimeConfig.baseUrl,
      method,
      body: o.body as Record<string, unknown> | FormData | undefined,
      query: cleanQuery(o.query),
      responseType: o.responseType,
      signal: combineSignals(o.signal, timeout),
      headers,
      retry: 0,
      ignoreResponseError: true,
    })
  } catch (e) {
    if (o.signal?.aborted) throw o.signal.reason ?? e
    throw new ApiError(timeout.aborted ? TIMEOUT_ERROR_TEXT : NETWORK_ERROR_TEXT, { cause: e })
  }
  if (res.status >= 400) {
    const body = await parseErrorBody(res._data)
    const statusMessage =
      (typeof body.error === 'string' && body.error) || (typeof body.message === 'string' && body.message) || 'Unknown error'
    const err = new ApiError(statusMessage, {
      statusCode: res.status,
      statusMessage,
      data: {
        error: typeof body.error === 'string' ? body.error : undefined,
        code: typeof body.code === 'string' ? body.code : undefined,
      },
    })
    if (res.status === 403 && err.data?.code === 'password_change_required') session?.navigate('/change-password')
    throw err
  }
  return res._data as T
}

/** A GET that got no reply at all is tried once more at once; other methods never are. */
async function send<T>(path: string, o: ApiRequestOptions): Promise<T> {
  const method = (o.method ?? 'GET').toUpperCase() as HttpMethod
  try {
    return await sendOnce<T>(path, o, method)
  } catch (e) {
    if (method === 'GET' && e instanceof ApiError && e.statusCode === undefined && !o.signal?.aborted) {
      return await sendOnce<T>(path, o, method)
    }
    throw e
  }
}

let refreshing: Promise<unknown> | null = null

/** Every 401 that arrives while a refresh runs waits for that same refresh. */
function sharedRefresh(tokenUsed: string | null | undefined): Promise<unknown> {
  if (refreshing) return refreshing
  const current = session?.accessToken()
  // A refresh finished between sending this request and hearing its 401: just try again.
  if (current && current !== tokenUsed) return Promise.resolve()
  const s = session
  if (!s) return Promise.reject(new ApiError('Not signed in', { statusCode: 401, statusMessage: 'Not signed in' }))
  refreshing = s
    .refresh()
    .catch(async (e) => {
      if (!isTransient(e)) await s.signOut()
      throw e
    })
    .finally(() => {
      refreshing = null
    })
  return refreshing
}

function succeeded(path: string, method: HttpMethod) {
  if (method !== 'GET' && !SIGN_PATHS.has(path)) session?.changed?.(path, method)
}

export async function $api<T = unknown>(path: string, options: ApiRequestOptions = {}): Promise<T> {
  const bare = barePath(path)
  const method = (options.method ?? 'GET').toUpperCase() as HttpMethod
  const tokenUsed = session?.accessToken()
  try {
    const result = await send<T>(path, options)
    succeeded(bare, method)
    return result
  } catch (e) {
    if (!(e instanceof ApiError)) throw e
    if (e.statusCode === 403 && e.data?.code === 'not_a_member' && bare !== '/companies') {
      await session?.recoverCompany().catch(() => {})
      throw e
    }
    if (e.statusCode !== 401 || SIGN_PATHS.has(bare)) throw e
    await sharedRefresh(tokenUsed)
    const result = await send<T>(path, options)
    succeeded(bare, method)
    return result
  }
}
