import type { Context } from 'hono'
import type { ContentfulStatusCode } from 'hono/utils/http-status'
import type { ApiErrorBody, KnownErrorCode } from '@quillbank/contract'

/** The codes this server answers with: the contract's, and those the client shows as plain errors or by their own text. */
export type ErrorCode =
  | KnownErrorCode
  | 'account_disabled'
  | 'incident_resolved'
  | 'gitea_not_connected'
  | 'gitea_permission_unavailable'
  | 'bot_unavailable'

/** Thrown by handlers; turned into the error envelope by the app. */
export class HttpError extends Error {
  constructor(
    readonly status: ContentfulStatusCode,
    readonly code: ErrorCode,
    message: string,
    readonly headers: Record<string, string> = {},
  ) {
    super(message)
  }
}

export const bad = (message: string, code: ErrorCode = 'validation_failed') => new HttpError(400, code, message)
export const notFound = (message = 'Not found.') => new HttpError(404, 'not_found', message)
export const forbidden = (message = 'You do not have permission to do this.', code: ErrorCode = 'forbidden') =>
  new HttpError(403, code, message)

export function errorBody(e: { message: string; code: ApiErrorBody['code'] }): ApiErrorBody {
  return { error: e.message, code: e.code }
}

export function ok<T>(c: Context, data: T, message?: string, status: ContentfulStatusCode = 200) {
  return c.json(message === undefined ? { data } : { data, message }, status)
}

/** The JSON body as an object; anything else is a 400. */
export async function body(c: Context): Promise<Record<string, unknown>> {
  const text = await c.req.text()
  if (text.trim() === '') return {}
  let v: unknown
  try {
    v = JSON.parse(text)
  } catch {
    throw bad('The request body is not valid JSON.', 'bad_request')
  }
  if (v === null || typeof v !== 'object' || Array.isArray(v)) throw bad('The request body must be a JSON object.', 'bad_request')
  return v as Record<string, unknown>
}

export function str(b: Record<string, unknown>, key: string, opts: { trim?: boolean; max?: number } = {}): string {
  const v = b[key]
  if (v === undefined || v === null) return ''
  if (typeof v !== 'string') throw bad(`${key}: must be text`)
  const s = opts.trim === false ? v : v.trim()
  if (opts.max !== undefined && [...s].length > opts.max) throw bad(`${key}: at most ${opts.max} characters`)
  return s
}

export function required(b: Record<string, unknown>, key: string, label: string, max?: number): string {
  const s = str(b, key, { max })
  if (s === '') throw bad(`${key}: ${label} is required.`)
  return s
}

export function bool(b: Record<string, unknown>, key: string): boolean | undefined {
  const v = b[key]
  if (v === undefined) return undefined
  if (typeof v !== 'boolean') throw bad(`${key}: must be true or false`)
  return v
}

export function idList(b: Record<string, unknown>, key: string): string[] | undefined {
  const v = b[key]
  if (v === undefined || v === null) return undefined
  if (!Array.isArray(v) || v.some((x) => typeof x !== 'string')) throw bad(`${key}: must be a list of ids`)
  return [...new Set(v as string[])]
}

/** A positive integer query value, or the default. */
export function intQuery(c: Context, key: string, dflt: number, min: number, max: number): number {
  const raw = c.req.query(key)
  if (raw === undefined || raw === '') return dflt
  if (!/^\d+$/.test(raw)) throw bad(`${key}: must be a whole number`)
  const n = Number(raw)
  if (n < min || n > max) throw bad(`${key}: must be between ${min} and ${max}`)
  return n
}
