import { type Context, Hono } from 'hono'
import type { LoginResult, RefreshResult, ResetLookup, VerifyEmailReply } from '@quillbank/contract'
import type { AccessRules } from '../../core/area.ts'
import type { Ctx, Env } from '../../core/context.ts'
import { type ErrorCode, HttpError, bad, body, ok, str } from '../../lib/http.ts'
import { LOGIN_LIMIT, clientIp, linkRecord, tooMany } from '../../lib/guard.ts'
import { digest } from '../../lib/ids.ts'
import { hashPassword, passwordProblem, verifyPassword } from '../../lib/passwords.ts'
import { type ResetRec, bearer, issueAccess, issueSession, revokeSessions } from './state.ts'

// Signing in and the links that stand in for it.
export const access: AccessRules = {
  'POST /auth/login': 'public',
  'POST /auth/refresh': 'public',
  'POST /auth/logout': 'public',
  'GET /auth/verify': 'public',
  'POST /password-reset/lookup': 'public',
  'POST /password-reset': 'public',
}

// Compared against when the user does not exist, so both failures take the same time.
const DUMMY_HASH = hashPassword('not the password')

export function routes(ctx: Ctx): Hono<Env> {
  const api = new Hono<Env>()
  const store = ctx.store
  const unauthorized = (code: ErrorCode, message: string) => new HttpError(401, code, message)

  api.post('/auth/login', async (c) => {
    const b = await body(c)
    const username = str(b, 'username')
    const password = str(b, 'password', { trim: false })
    if (username === '' || password === '') throw bad('Enter both username and password.')
    const key = `login:${clientIp(c)}:${username.toLowerCase()}`
    const ipKey = `login:${clientIp(c)}`
    const busy = 'Too many sign-in attempts. Wait a few minutes and try again.'
    tooMany(ctx, key, LOGIN_LIMIT.limit, LOGIN_LIMIT.windowMs, busy)
    // Trying many accounts from one address is limited too.
    tooMany(ctx, ipKey, LOGIN_LIMIT.perAddress, LOGIN_LIMIT.windowMs, busy)
    const user = store.userByLogin(username)
    const good = verifyPassword(password, user?.password_hash ?? DUMMY_HASH) && user !== undefined
    if (!good || !user) {
      ctx.limiter.fail(key)
      ctx.limiter.fail(ipKey)
      throw unauthorized('invalid_credentials', 'Invalid username or password.')
    }
    if (user.disabled) throw unauthorized('account_disabled', 'Your account is disabled. Ask an administrator.')
    if (
      user.must_change_password &&
      user.temp_password_expires_at &&
      Date.parse(user.temp_password_expires_at) <= ctx.clock.now()
    )
      throw unauthorized('temp_password_expired', 'Your temporary password has expired.')
    ctx.limiter.clear(key)
    const s = issueSession(ctx, user)
    const data: LoginResult = { ...s, token_type: 'Bearer', must_change_password: user.must_change_password }
    return ok(c, data)
  })

  api.post('/auth/refresh', async (c) => {
    const token = str(await body(c), 'refresh_token')
    if (token === '') throw bad('refresh_token: required')
    const rec = store.state.refresh_tokens.find((r) => r.hash === digest(token))
    const user = rec && store.user(rec.user_id)
    if (!rec || !user || rec.revoked_at !== null || Date.parse(rec.expires_at) <= ctx.clock.now())
      throw unauthorized('refresh_token_invalid', 'Your session has ended. Sign in again.')
    if (user.disabled) throw unauthorized('account_disabled', 'Your account is disabled. Ask an administrator.')
    const data: RefreshResult = {
      access_token: issueAccess(ctx, user.id, rec.id),
      token_type: 'Bearer',
      expires_in: Math.round(ctx.opts.accessTtlMs / 1000),
    }
    return ok(c, data)
  })

  // Signing out always works: an expired access token still names its session, and a refresh token may be sent too.
  api.post('/auth/logout', async (c) => {
    const token = bearer(c)
    const access = token ? store.state.access_tokens.find((t) => t.hash === digest(token)) : undefined
    if (access) revokeSessions(ctx, access.user_id, { only: access.refresh_id })
    const refresh = str(await body(c).catch(() => ({})), 'refresh_token')
    const rec = refresh ? store.state.refresh_tokens.find((r) => r.hash === digest(refresh)) : undefined
    if (rec) revokeSessions(ctx, rec.user_id, { only: rec.id })
    return ok(c, { signed_out: true })
  })

  api.get('/auth/verify', (c) => {
    const id = Number(c.req.query('id'))
    const code = c.req.query('code') ?? ''
    const rec = store.state.verifications.find((v) => v.id === id)
    const fail = (message: string) => c.json<VerifyEmailReply>({ success: false, message })
    if (!rec || !Number.isInteger(id) || rec.code_hash !== digest(code))
      return fail('This link is invalid or has expired. Request a new verification email.')
    if (rec.used_at !== null) return fail('This link was already used.')
    if (Date.parse(rec.expires_at) <= ctx.clock.now()) return fail('This link has expired. Request a new verification email.')
    const user = store.user(rec.user_id)
    if (!user) return fail('This link is invalid or has expired. Request a new verification email.')
    if (store.state.users.some((u) => u.id !== user.id && u.email.toLowerCase() === rec.email.toLowerCase()))
      return fail('Another account already uses this email address.')
    rec.used_at = ctx.clock.iso()
    user.email = rec.email
    if (user.pending_email?.toLowerCase() === rec.email.toLowerCase()) user.pending_email = null
    return c.json<VerifyEmailReply>({ success: true, message: 'Your email has been verified successfully.' })
  })

  const findReset = (c: Context, token: string): ResetRec =>
    linkRecord(
      ctx,
      c,
      token,
      (hash) => store.state.resets.find((r) => r.token_hash === hash && store.user(r.user_id) !== undefined),
      (r) => r.used_at !== null || Date.parse(r.expires_at) <= ctx.clock.now(),
      { unknown: 'This link was not found.', spent: 'This link has expired or was already used.' },
    )

  api.post('/password-reset/lookup', async (c) => {
    const rec = findReset(c, str(await body(c), 'token'))
    const user = store.user(rec.user_id)!
    const data: ResetLookup = { email: user.email, username: user.username, expires_at: rec.expires_at }
    return ok(c, data)
  })

  api.post('/password-reset', async (c) => {
    const b = await body(c)
    const rec = findReset(c, str(b, 'token'))
    const password = str(b, 'password', { trim: false })
    const problem = passwordProblem(password)
    if (problem) throw bad(`password: ${problem}`)
    const user = store.user(rec.user_id)!
    user.password_hash = hashPassword(password)
    user.must_change_password = false
    user.temp_password_expires_at = null
    rec.used_at = ctx.clock.iso()
    revokeSessions(ctx, user.id)
    return ok(c, { username: user.username }, 'Password changed.')
  })
  return api
}
