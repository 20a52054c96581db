import type { Context, MiddlewareHandler } from 'hono'
import { matchedRoutes } from 'hono/route'
import type { Permission } from '@quillbank/contract'
import { accessFor } from './access.ts'
import type { RouteAccess } from './area.ts'
import type { Ctx, Env, Session } from './context.ts'
import { forbidden } from '../lib/http.ts'
import { authenticate } from '../areas/auth/state.ts'

/**
 * The one sign-in check of the API, attached once in front of every route. It looks up the route that will
 * answer (`METHOD /path` as its area registered it) in `rules`; a route not named there needs a valid access
 * token of a user whose temporary password is replaced, and `X-Company-ID` must name a company of theirs
 * (without it, their first company is used). A path no route answers passes, so it gets the API's 404.
 */
export function gate(ctx: Ctx, rules: ReadonlyMap<string, RouteAccess>, base: string): MiddlewareHandler<Env> {
  return async (c, next) => {
    const route = matchedRoutes(c).find((r) => r.method !== 'ALL' && r.path.startsWith(`${base}/`))
    if (!route) return next()
    const rule = rules.get(`${route.method} ${route.path.slice(base.length)}`) ?? {}
    if (rule === 'public') return next()
    const { user, refreshId } = authenticate(ctx, c)
    if (user.must_change_password && !rule.tempPasswordOk)
      throw forbidden('You must change your temporary password first.', 'password_change_required')
    const session: Session = { user, refreshId, company: null, access: null }
    const header = rule.ignoreCompanyHeader ? undefined : c.req.header('x-company-id')?.trim()
    const member = header ? ctx.store.membership(user.id, header) : ctx.store.membershipsOf(user.id)[0]
    if (header && !member) throw forbidden('You are not a member of this company.', 'not_a_member')
    if (member) {
      session.company = ctx.store.company(member.company_id) ?? null
      session.access = accessFor(ctx.store, member)
    }
    c.set('session', session)
    return next()
  }
}

/** The active company's access, or a 403 when the user has no company. */
export function companyAccess(c: Context<Env>) {
  const s = c.get('session')
  if (!s.company || !s.access) throw forbidden('You are not a member of any company.', 'not_a_member')
  return { company: s.company, access: s.access, user: s.user }
}

export function requirePermission(c: Context<Env>, ...any: Permission[]) {
  const a = companyAccess(c)
  if (!any.some((p) => a.access.permissions.has(p)))
    throw forbidden('You do not have permission to do this.', 'permission_denied')
  return a
}
