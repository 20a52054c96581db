import { type Context, Hono } from 'hono'
import type { AccessRules } from '../../core/area.ts'
import type { Ctx, Env } from '../../core/context.ts'
import { HttpError, bad, body, notFound, ok, str } from '../../lib/http.ts'
import { tooMany, clientIp } from '../../lib/guard.ts'
import { digest, newToken } from '../../lib/ids.ts'
import { imageReply, uploadedImage } from '../../lib/images.ts'
import { hashPassword, passwordProblem, verifyPassword } from '../../lib/passwords.ts'
import { revokeSessions } from '../auth/state.ts'
import { userRecord, validUsername } from './state.ts'

// A user with a temporary password still sees who they are and may replace it.
export const access: AccessRules = {
  'GET /users/me': { tempPasswordOk: true },
  'GET /users/:id/avatar': { tempPasswordOk: true, ignoreCompanyHeader: true },
  'PUT /users/me/password': { tempPasswordOk: true },
}

const AVATAR_TYPES = ['image/jpeg', 'image/png', 'image/gif']
const AVATAR_MAX = 5_242_880

export function routes(ctx: Ctx): Hono<Env> {
  const api = new Hono<Env>()
  const store = ctx.store
  const me = (c: Context<Env>) => {
    const s = c.get('session')
    return userRecord(store, s.user, s.access)
  }

  api.get('/users/me', (c) => ok(c, me(c)))

  api.put('/users/me', async (c) => {
    const user = c.get('session').user
    const b = await body(c)
    const username = str(b, 'username')
    const fullName = str(b, 'full_name')
    const email = str(b, 'email')
    if (username === '') throw bad('username: Username is required.')
    if (!validUsername(username)) throw bad('username: Use 2-40 letters, digits, dots, dashes or underscores.')
    if (fullName === '') throw bad('full_name: Full name is required.')
    if ([...fullName].length > 100) throw bad('full_name: Use at most 100 characters.')
    if (!/^[^\s@]+@[^\s@]+$/.test(email) || email.length > 200) throw bad('email: Enter a valid email address.')
    const other = (f: (u: typeof user) => boolean) => store.state.users.some((u) => u.id !== user.id && f(u))
    if (other((u) => u.username.toLowerCase() === username.toLowerCase()))
      throw new HttpError(409, 'username_taken', 'username: This username is taken.')
    if (other((u) => u.email.toLowerCase() === email.toLowerCase()))
      throw new HttpError(409, 'email_taken', 'email: An account with this email already exists.')
    user.username = username
    user.full_name = fullName
    let message: string | undefined
    if (email.toLowerCase() !== user.email.toLowerCase()) {
      // A new address takes effect once its owner follows the link sent there.
      user.pending_email = email
      const code = newToken('vfy_')
      const id = Math.max(0, ...store.state.verifications.map((v) => v.id)) + 1
      store.state.verifications.push({
        id,
        code_hash: digest(code),
        user_id: user.id,
        email,
        expires_at: ctx.clock.iso(ctx.clock.now() + 86_400_000),
        used_at: null,
      })
      ctx.outbox.push({
        to: email,
        subject: 'Confirm your new email address',
        link: `/verify_email?id=${id}&code=${encodeURIComponent(code)}`,
        at: ctx.clock.iso(),
      })
      message = `We sent a link to ${email}. Open it to confirm your new email address.`
    }
    return ok(c, me(c), message)
  })

  api.put('/users/me/avatar', async (c) => {
    const user = c.get('session').user
    user.avatar = await uploadedImage(c, AVATAR_TYPES, AVATAR_MAX, 'That file is over 5 MB. Choose a smaller photo.')
    user.avatar_version += 1
    return ok(c, me(c))
  })

  api.delete('/users/me/avatar', (c) => {
    const user = c.get('session').user
    user.avatar = null
    return ok(c, me(c))
  })

  api.get('/users/:id/avatar', (c) => {
    const viewer = c.get('session').user
    const target = store.user(c.req.param('id'))
    // Pictures are visible to people who share a company with their owner.
    const shared =
      target &&
      (target.id === viewer.id ||
        store.membershipsOf(viewer.id).some((m) => store.membership(target.id, m.company_id) !== undefined))
    if (!target || !shared || !target.avatar) throw notFound('No picture.')
    return imageReply(c, target.avatar)
  })

  api.put('/users/me/password', async (c) => {
    const session = c.get('session')
    const user = session.user
    const key = `password:${clientIp(c)}:${user.id}`
    tooMany(ctx, key, 5, 15 * 60_000, 'Too many attempts. Wait a few minutes and try again.')
    const b = await body(c)
    const current = str(b, 'current_password', { trim: false })
    const next = str(b, 'new_password', { trim: false })
    const confirm = str(b, 'confirm_password', { trim: false })
    const keep = str(b, 'refresh_token')
    if (current === '') throw bad('current_password: Enter your current password.')
    if (!verifyPassword(current, user.password_hash)) {
      ctx.limiter.fail(key)
      // Not a 401: the session is fine, only the typed password is wrong.
      throw bad('current_password: The current password is incorrect.', 'wrong_password')
    }
    const problem = passwordProblem(next)
    if (problem) throw bad(`new_password: ${problem}`)
    if (next !== confirm) throw bad('confirm_password: The new passwords do not match.')
    if (next === current) throw bad('new_password: Choose a password different from the current one.')
    ctx.limiter.clear(key)
    user.password_hash = hashPassword(next)
    user.must_change_password = false
    user.temp_password_expires_at = null
    // Every other session ends; the one named (or the caller's own) stays signed in.
    const named = keep
      ? store.state.refresh_tokens.find((r) => r.hash === digest(keep) && r.user_id === user.id && r.revoked_at === null)
      : undefined
    revokeSessions(ctx, user.id, { except: named?.id ?? session.refreshId })
    return ok(c, userRecord(store, user, session.access), 'Password changed.')
  })

  return api
}
