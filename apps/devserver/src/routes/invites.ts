import type { Context } from 'hono'
import type { AcceptInviteResult, InviteLookup } from '@quillbank/contract'
import type { Api, Ctx } from '../context.ts'
import { HttpError, bad, body, ok, str } from '../lib/http.ts'
import { linkGuard } from '../lib/guard.ts'
import { digest, newId } from '../lib/ids.ts'
import { hashPassword, passwordProblem } from '../lib/passwords.ts'
import type { InviteRec } from '../store.ts'
import { validUsername } from './users.ts'

export function register(api: Api, ctx: Ctx): void {
  const store = ctx.store

  const findInvite = (c: Context, token: string): InviteRec => {
    const guard = linkGuard(ctx, c)
    if (token === '') {
      guard.fail()
      throw bad('token: required', 'bad_request')
    }
    const inv = store.state.invites.find((i) => i.token_hash === digest(token))
    if (!inv || !store.company(inv.company_id)) {
      guard.fail()
      throw new HttpError(404, 'not_found', 'This invite was not found.')
    }
    if (inv.accepted_at !== null || inv.revoked_at !== null || Date.parse(inv.expires_at) <= ctx.clock.now())
      throw new HttpError(410, 'gone', 'This invite has expired, was already used, or was revoked.')
    return inv
  }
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
      user = {
        id: newId(),
        username,
        full_name: inv.full_name || username,
        email: inv.email,
        pending_email: null,
        password_hash: hashPassword(password),
        created_at: ctx.clock.iso(),
        avatar: null,
        avatar_version: 0,
        must_change_password: false,
        temp_password_expires_at: null,
        gitea_login: inv.gitea_login,
        gitea_user_id: null,
        is_site_admin: false,
        disabled: false,
      }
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
    const data: AcceptInviteResult = { company_id: company.id, company_name: company.name, username: user.username, existing_user: wasExisting }
    return ok(c, data)
  })
}
