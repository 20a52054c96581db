import { Hono } from 'hono'
import type { SavedView } from '@quillbank/contract'
import { canSeeProject } from '../../core/access.ts'
import type { Ctx, Env } from '../../core/context.ts'
import { requirePermission } from '../../core/session.ts'
import { bad, body, forbidden, notFound, ok } from '../../lib/http.ts'
import { newId } from '../../lib/ids.ts'
import type { SavedViewRec } from './state.ts'

export const VIEW_NAME_MAX = 60
/** What a view may hold: the list's filters and its order, nothing of the page it was saved on. */
export const VIEW_KEYS = ['state', 'type', 'priority', 'assignee', 'label', 'q', 'sort', 'overdue', 'blocked'] as const
const MAX_VIEWS_PER_USER = 200

function viewName(v: unknown): string {
  const name = typeof v === 'string' ? v.trim() : ''
  if (!name) throw bad('name: Give the view a name.')
  if ([...name].length > VIEW_NAME_MAX) throw bad(`name: at most ${VIEW_NAME_MAX} characters`)
  return name
}

function viewQuery(v: unknown): Record<string, string> {
  if (!v || typeof v !== 'object' || Array.isArray(v)) throw bad('query: must be an object of filter values')
  const out: Record<string, string> = {}
  for (const [k, val] of Object.entries(v as Record<string, unknown>)) {
    if (!(VIEW_KEYS as readonly string[]).includes(k)) throw bad(`query: ${k} is not a filter a view keeps`)
    if (typeof val !== 'string') throw bad(`query: ${k} must be text`)
    if (val.length > 200) throw bad(`query: ${k} is too long`)
    if (val !== '') out[k] = val
  }
  return out
}

export function routes(ctx: Ctx): Hono<Env> {
  const api = new Hono<Env>()
  const store = ctx.store
  const record = (v: SavedViewRec, me: string): SavedView => ({
    id: v.id,
    name: v.name,
    scope: v.scope,
    scope_id: v.scope_id,
    query: { ...v.query },
    shared: v.shared,
    mine: v.owner_id === me,
    owner_username: store.user(v.owner_id)?.username ?? '',
  })

  // The caller's own views and the shared ones of the company; project views only of projects the caller sees.
  api.get('/views', (c) => {
    const { access, company, user } = requirePermission(c, 'projects.read')
    const scope = c.req.query('scope')
    const scopeId = c.req.query('scope_id')
    const seen = (v: SavedViewRec) => {
      if (v.scope !== 'project') return true
      const p = store.state.projects.find((x) => x.id === v.scope_id)
      return !!p && canSeeProject(store, access, p)
    }
    const list = store.state.saved_views
      .filter((v) => v.company_id === company.id && (v.owner_id === user.id || v.shared) && seen(v))
      .filter((v) => !scope || v.scope === 'all' || (v.scope === scope && (!scopeId || v.scope_id === scopeId)))
      .sort((a, b) => Number(b.owner_id === user.id) - Number(a.owner_id === user.id) || a.name.localeCompare(b.name))
    return ok(
      c,
      list.map((v) => record(v, user.id)),
    )
  })

  api.post('/views', async (c) => {
    const { access, company, user } = requirePermission(c, 'projects.read')
    const b = await body(c)
    const name = viewName(b.name)
    const scope = b.scope === undefined ? 'project' : b.scope
    if (scope !== 'all' && scope !== 'project') throw bad('scope: use all or project')
    let scopeId: string | null = null
    if (scope === 'project') {
      const p = store.state.projects.find((x) => x.id === b.scope_id)
      if (!p || !canSeeProject(store, access, p)) throw bad('scope_id: no such project')
      scopeId = p.id
    }
    if (b.shared !== undefined && typeof b.shared !== 'boolean') throw bad('shared: must be true or false')
    if (store.state.saved_views.filter((v) => v.owner_id === user.id).length >= MAX_VIEWS_PER_USER)
      throw bad(`You can keep at most ${MAX_VIEWS_PER_USER} views.`)
    const rec: SavedViewRec = {
      id: newId(),
      company_id: company.id,
      owner_id: user.id,
      name,
      scope,
      scope_id: scopeId,
      query: viewQuery(b.query ?? {}),
      shared: b.shared === true,
      created_at: new Date(ctx.clock.now()).toISOString(),
    }
    store.state.saved_views.push(rec)
    return ok(c, record(rec, user.id), undefined, 201)
  })

  function ownView(c: Parameters<typeof requirePermission>[0]) {
    const { company, user } = requirePermission(c, 'projects.read')
    const v = store.state.saved_views.find((x) => x.id === c.req.param('id') && x.company_id === company.id)
    if (!v || (v.owner_id !== user.id && !v.shared)) throw notFound('View not found.')
    if (v.owner_id !== user.id) throw forbidden('Only the owner can change this view.')
    return { v, user }
  }

  api.patch('/views/:id', async (c) => {
    const { v, user } = ownView(c)
    const b = await body(c)
    const next = { ...v }
    if ('name' in b) next.name = viewName(b.name)
    if ('shared' in b) {
      if (typeof b.shared !== 'boolean') throw bad('shared: must be true or false')
      next.shared = b.shared
    }
    if ('query' in b) next.query = viewQuery(b.query)
    Object.assign(v, next)
    return ok(c, record(v, user.id))
  })

  api.delete('/views/:id', (c) => {
    const { v } = ownView(c)
    store.state.saved_views = store.state.saved_views.filter((x) => x !== v)
    return ok(c, { ok: true })
  })
  return api
}
