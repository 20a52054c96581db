import { type Context, Hono } from 'hono'
import type { AcceptInviteResult, InviteLookup } from '@quillbank/contract'
import type { AccessRules } from '../../core/area.ts'
import type { Ctx, Env } from '../../core/context.ts'
import { HttpError, bad, body, ok, str } from '../../lib/http.ts'
import { linkRecord } from '../../lib/guard.ts'
import { newId } from '../../lib/ids.ts'
import { hashPassword, passwordProblem } from '../../lib/passwords.ts'
import { newUser, validUsername } from '../users/state.ts'
import type { InviteRec } from './state.ts'

// The link in the e-mail is the credential.
export const access: AccessRules = {
  'POST /invites/accept/lookup': 'public',
  'POST /invites/accept': 'public',
}

export function routes(ctx: Ctx): Hono<Env> {
  const api = new Hono<Env>()
  const store = ctx.store

  const findInvite = (c: Context, token: string): InviteRec =>
    linkRecord(
      ctx,
      c,
      token,
      (hash) => store.state.invites.find((i) => i.token_hash === hash && store.company(i.company_id) !== undefined),
      (i) => i.accepted_at !== null || i.revoked_at !== null || Date.parse(i.expires_at) <= ctx.clock.now(),
      { unknown: 'This invite was not found.', spent: 'This invite has expired, was already used, or was revoked.' },
    )
  const existing = (inv: InviteRec) => store.state.users.find((u) => u.email.toLowerCase() === inv.email.toLowerCase())

  api.post('/invites/accept/lookup', async (c) => {
    const inv = findInvite(c, str(await body(c), 'token'))
    const data: InviteLookup = {
      email: inv.email,
      full_name: inv.full_name,
      username: inv.username,
      company_name: store.company(inv.company_id)!.name,
      existing_user: existing(inv) !== undefined,
    }
    return ok(c, data)
  })

  api.post('/invites/accept', async (c) => {
    const b = await body(c)
    const inv = findInvite(c, str(b, 'token'))
    const company = store.company(inv.company_id)!
    let user = existing(inv)
    const wasExisting = user !== undefined
    if (!user) {
      const username = str(b, 'username')
      const password = str(b, 'password', { trim: false })
      if (username === '') throw bad('username: Username is required.')
      if (!validUsername(username)) throw bad('username: Use 2-40 letters, digits, dots, dashes or underscores.')
      if (store.state.users.some((u) => u.username.toLowerCase() === username.toLowerCase()))
        throw new HttpError(409, 'username_taken', 'username: This username is taken.')
      const problem = passwordProblem(password)
      if (problem) throw bad(`password: ${problem}`)
      user = newUser({
        id: newId(),
        username,
        full_name: inv.full_name || username,
        email: inv.email,
        password_hash: hashPassword(password),
        created_at: ctx.clock.iso(),
        gitea_login: inv.gitea_login,
      })
      store.state.users.push(user)
    }
    const known = new Set(store.state.roles.filter((r) => r.company_id === company.id).map((r) => r.id))
    const m = store.membership(user.id, company.id)
    if (m) {
      for (const r of inv.role_ids) if (known.has(r) && !m.role_ids.includes(r)) m.role_ids.push(r)
    } else {
      store.state.memberships.push({
        company_id: company.id,
        user_id: user.id,
        role_ids: inv.role_ids.filter((r) => known.has(r)),
        client_ids: [...inv.client_ids],
        project_ids: [...inv.project_ids],
        project_roles: {},
        joined_at: ctx.clock.iso(),
      })
    }
    inv.accepted_at = ctx.clock.iso()
    const data: AcceptInviteResult = {
      company_id: company.id,
      company_name: company.name,
      username: user.username,
      existing_user: wasExisting,
    }
    return ok(c, data)
  })
  return api
}
