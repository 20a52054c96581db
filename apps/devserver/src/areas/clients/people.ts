import { Hono } from 'hono'
import type { DirectoryUser, CompanyMember, Role } from '@quillbank/contract'
import { NO_ROLE_RANK } from '../../core/access.ts'
import type { Ctx, Env } from '../../core/context.ts'
import { companyAccess, requirePermission } from '../../core/session.ts'
import { ok } from '../../lib/http.ts'
import { avatarUrl } from '../users/state.ts'

// Who works in the company, for owner pickers and sharing.
export function peopleRoutes(ctx: Ctx): Hono<Env> {
  const api = new Hono<Env>()
  const store = ctx.store

  const members = (companyId: string) =>
    store.state.memberships
      .filter((m) => m.company_id === companyId)
      .map((m) => ({ m, u: store.user(m.user_id) }))
      .filter((x): x is { m: typeof x.m; u: NonNullable<typeof x.u> } => x.u !== undefined)
      .sort((a, b) => a.u.full_name.localeCompare(b.u.full_name))

  api.get('/users/directory', (c) => {
    const { company } = companyAccess(c)
    const list: DirectoryUser[] = members(company.id)
      .filter((x) => !x.u.disabled)
      .map((x) => ({ id: x.u.id, full_name: x.u.full_name }))
    return ok(c, list)
  })

  api.get('/users', (c) => {
    const { company } = requirePermission(c, 'users.manage', 'clients.owner_only')
    const list: CompanyMember[] = members(company.id).map(({ m, u }) => {
      const roles = store.rolesOf(m)
      return {
        id: u.id,
        username: u.username,
        full_name: u.full_name,
        email: u.email,
        avatar_url: avatarUrl(u),
        disabled: u.disabled,
        roles: roles.map((r) => ({ id: r.id, name: r.name, color: r.color })),
        rank: roles.length ? Math.min(...roles.map((r) => r.position)) : NO_ROLE_RANK,
      }
    })
    return ok(c, list)
  })

  api.get('/roles', (c) => {
    const { company } = requirePermission(c, 'roles.manage', 'users.manage', 'clients.owner_only')
    const list: Role[] = store.state.roles
      .filter((r) => r.company_id === company.id)
      .sort((a, b) => a.position - b.position)
      .map(({ company_id: _c, ...r }) => ({
        ...r,
        member_count: store.state.memberships.filter((m) => m.company_id === company.id && m.role_ids.includes(r.id)).length,
      }))
    return ok(c, list)
  })

  return api
}
