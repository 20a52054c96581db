import { timingSafeEqual } from 'node:crypto'
import { Hono } from 'hono'
import type { Instance, InstanceReply, SetupResult } from '@quillbank/contract'
import type { AccessRules } from '../../core/area.ts'
import type { Ctx, Env } from '../../core/context.ts'
import { HttpError, bad, body, ok, str } from '../../lib/http.ts'
import { linkGuard } from '../../lib/guard.ts'
import { newId } from '../../lib/ids.ts'
import { hashPassword, passwordProblem } from '../../lib/passwords.ts'
import { createCompany } from '../companies/state.ts'
import { newUser, validUsername } from '../users/state.ts'
import { VERSION, needsSetup } from './state.ts'

export const access: AccessRules = {
  'GET /instance': 'public',
  'POST /setup': 'public',
}

export function routes(ctx: Ctx): Hono<Env> {
  const api = new Hono<Env>()
  api.get('/instance', (c) => {
    const data: Instance = { product: 'quillbank', version: VERSION, needs_setup: needsSetup(ctx) }
    const reply: InstanceReply = { product: 'quillbank', data }
    return c.json(reply)
  })

  api.post('/setup', async (c) => {
    if (!needsSetup(ctx)) throw new HttpError(409, 'setup_done', 'This server is already set up.')
    const guard = linkGuard(ctx, c)
    const b = await body(c)
    const token = str(b, 'setup_token')
    const want = ctx.setup.token
    const matches = want !== null && token.length === want.length && timingSafeEqual(Buffer.from(token), Buffer.from(want))
    if (!matches || ctx.clock.now() > ctx.setup.expiresAt) {
      guard.fail()
      throw new HttpError(403, 'setup_token_invalid', 'The setup token is wrong or expired.')
    }
    const fields = {
      company_name: str(b, 'company_name', { max: 200 }),
      full_name: str(b, 'full_name', { max: 100 }),
      username: str(b, 'username', { max: 40 }),
      email: str(b, 'email', { max: 200 }),
      password: str(b, 'password', { trim: false, max: 100 }),
    }
    if (Object.values(fields).some((v) => v.trim() === '')) throw bad('Fill in every field.')
    if (!validUsername(fields.username)) throw bad('username: Use 2-40 letters, digits, dots, dashes or underscores.')
    if (!fields.email.includes('@')) throw bad('email: Enter a valid email address.')
    // The form applies no rules here; the server still refuses a password nobody could type again.
    const problem = passwordProblem(fields.password)
    if (problem) throw bad(`password: ${problem}`)
    const now = ctx.clock.iso()
    const userId = newId()
    ctx.store.state.users.push(
      newUser({
        id: userId,
        username: fields.username,
        full_name: fields.full_name,
        email: fields.email,
        password_hash: hashPassword(fields.password),
        created_at: now,
        is_site_admin: true,
      }),
    )
    const company = createCompany(ctx, fields.company_name, userId)
    ctx.setup.token = null
    ctx.log('devserver: setup complete; the setup token is used up')
    const data: SetupResult = { user_id: userId, company_id: company.id }
    return ok(c, data, undefined, 201)
  })
  return api
}
