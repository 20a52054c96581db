import type { Context } from 'hono'
import type { Ctx } from '../core/context.ts'
import { HttpError, bad } from './http.ts'
import { digest } from './ids.ts'

export function clientIp(c: Context): string {
  const env = c.env as { incoming?: { socket?: { remoteAddress?: string } } } | undefined
  return env?.incoming?.socket?.remoteAddress ?? 'local'
}

/** Refuse with 429 while `key` has `limit` failures inside the window. */
export function tooMany(ctx: Ctx, key: string, limit: number, windowMs: number, message: string): void {
  const wait = ctx.limiter.blockedFor(key, limit, windowMs)
  if (wait > 0) throw new HttpError(429, 'too_many_attempts', message, { 'Retry-After': String(Math.ceil(wait / 1000)) })
}

export const LOGIN_LIMIT = { limit: 5, perAddress: 30, windowMs: 15 * 60_000 }
export const LINK_LIMIT = { limit: 10, windowMs: 60_000 }
export const LINK_BUSY = 'Too many attempts. Wait a minute and try again.'

/** Link tokens (invites, resets, setup) are guessed per address: count failures, refuse when too many. */
export function linkGuard(ctx: Ctx, c: Context): { key: string; fail: () => void } {
  const key = `link:${clientIp(c)}`
  tooMany(ctx, key, LINK_LIMIT.limit, LINK_LIMIT.windowMs, LINK_BUSY)
  return { key, fail: () => ctx.limiter.fail(key) }
}

/**
 * The record behind a link token (invite, password reset): 400 without a token and 404 for an unknown one,
 * both counted towards the limit; 410 once it is used, expired or withdrawn.
 */
export function linkRecord<T>(
  ctx: Ctx,
  c: Context,
  token: string,
  find: (hash: string) => T | undefined,
  spent: (rec: T) => boolean,
  texts: { unknown: string; spent: string },
): T {
  const guard = linkGuard(ctx, c)
  if (token === '') {
    guard.fail()
    throw bad('token: required', 'bad_request')
  }
  const rec = find(digest(token))
  if (rec === undefined) {
    guard.fail()
    throw new HttpError(404, 'not_found', texts.unknown)
  }
  if (spent(rec)) throw new HttpError(410, 'gone', texts.spent)
  return rec
}
