import type { Context } from 'hono'
import type { Ctx } from '../../core/context.ts'
import { HttpError } from '../../lib/http.ts'
import { digest, newId, newToken } from '../../lib/ids.ts'
import type { UserRec } from '../users/state.ts'

export interface RefreshRec {
  id: string
  hash: string
  user_id: string
  created_at: string
  expires_at: string
  revoked_at: string | null
}

export interface AccessRec {
  hash: string
  user_id: string
  refresh_id: string
  expires_at: string
}

export interface ResetRec {
  id: string
  token_hash: string
  user_id: string
  created_at: string
  expires_at: string
  used_at: string | null
}

export interface VerificationRec {
  id: number
  code_hash: string
  user_id: string
  email: string
  expires_at: string
  used_at: string | null
}

export interface AuthState {
  resets: ResetRec[]
  verifications: VerificationRec[]
  refresh_tokens: RefreshRec[]
  access_tokens: AccessRec[]
}

export const authState = (): AuthState => ({ resets: [], verifications: [], refresh_tokens: [], access_tokens: [] })

export function issueSession(ctx: Ctx, user: UserRec): { access_token: string; refresh_token: string; expires_in: number } {
  const now = ctx.clock.now()
  const refresh = newToken('qbr_')
  const refreshId = newId()
  // Forget sessions that ended more than a day ago.
  ctx.store.state.refresh_tokens = ctx.store.state.refresh_tokens.filter(
    (r) => Date.parse(r.revoked_at ?? r.expires_at) > now - 86_400_000,
  )
  ctx.store.state.refresh_tokens.push({
    id: refreshId,
    hash: digest(refresh),
    user_id: user.id,
    created_at: ctx.clock.iso(now),
    expires_at: ctx.clock.iso(now + ctx.opts.refreshTtlMs),
    revoked_at: null,
  })
  return {
    access_token: issueAccess(ctx, user.id, refreshId),
    refresh_token: refresh,
    expires_in: Math.round(ctx.opts.accessTtlMs / 1000),
  }
}

export function issueAccess(ctx: Ctx, userId: string, refreshId: string): string {
  const now = ctx.clock.now()
  const token = newToken('qba_')
  // Drop access tokens that ran out long ago, so the store does not grow without end.
  ctx.store.state.access_tokens = ctx.store.state.access_tokens.filter((t) => Date.parse(t.expires_at) > now - 86_400_000)
  ctx.store.state.access_tokens.push({
    hash: digest(token),
    user_id: userId,
    refresh_id: refreshId,
    expires_at: ctx.clock.iso(now + ctx.opts.accessTtlMs),
  })
  return token
}

/** Revoke sessions of a user: one, all, or all but one. */
export function revokeSessions(ctx: Ctx, userId: string, which: { only?: string; except?: string } = {}): void {
  const at = ctx.clock.iso()
  const hit = (id: string) => (which.only !== undefined ? id === which.only : id !== which.except)
  for (const r of ctx.store.state.refresh_tokens)
    if (r.user_id === userId && r.revoked_at === null && hit(r.id)) r.revoked_at = at
  ctx.store.state.access_tokens = ctx.store.state.access_tokens.filter((t) => !(t.user_id === userId && hit(t.refresh_id)))
}

export function bearer(c: Context): string | null {
  const h = c.req.header('authorization') ?? ''
  const m = /^Bearer\s+(\S+)$/i.exec(h)
  return m ? m[1]! : null
}

const unauthorized = (message: string, code: 'unauthorized' | 'token_invalid' | 'token_expired' | 'account_disabled') =>
  new HttpError(401, code, message, { 'WWW-Authenticate': 'Bearer' })

/** The session of a valid access token, or a 401. */
export function authenticate(ctx: Ctx, c: Context): { user: UserRec; refreshId: string } {
  const token = bearer(c)
  if (!token) throw unauthorized('Sign in to continue.', 'unauthorized')
  const rec = ctx.store.state.access_tokens.find((t) => t.hash === digest(token))
  if (!rec) throw unauthorized('Your session is no longer valid. Sign in again.', 'token_invalid')
  if (Date.parse(rec.expires_at) <= ctx.clock.now()) throw unauthorized('Your session has expired.', 'token_expired')
  const refresh = ctx.store.state.refresh_tokens.find((r) => r.id === rec.refresh_id)
  const user = ctx.store.user(rec.user_id)
  if (!user || !refresh || refresh.revoked_at !== null)
    throw unauthorized('Your session is no longer valid. Sign in again.', 'token_invalid')
  if (user.disabled) throw unauthorized('Your account is disabled.', 'account_disabled')
  return { user, refreshId: rec.refresh_id }
}
