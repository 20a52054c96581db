import { Hono } from 'hono'
import type { Incident } from '@quillbank/contract'
import { type Access, canSeeClient, canSeeProject } from '../../core/access.ts'
import type { Ctx, Env } from '../../core/context.ts'
import { requirePermission } from '../../core/session.ts'
import type { Store } from '../../core/store.ts'
import { HttpError, bad, intQuery, notFound, ok } from '../../lib/http.ts'
import type { IncidentRec } from './state.ts'

export function incidentRecord(store: Store, i: IncidentRec): Incident {
  const client = store.state.clients.find((c) => c.id === i.client_id)
  const project = i.project_id ? store.state.projects.find((p) => p.id === i.project_id) : undefined
  const by = i.acknowledged_by_id ? store.user(i.acknowledged_by_id) : undefined
  return {
    id: i.id,
    kind: i.kind,
    cause: i.cause,
    started_at: i.started_at,
    resolved_at: i.resolved_at,
    acknowledged_at: i.acknowledged_at,
    acknowledged_by: by ? { full_name: by.full_name } : null,
    in_maintenance: i.in_maintenance,
    client: { id: i.client_id, name: client?.name ?? '' },
    service: i.service,
    monitor: i.monitor,
    agent: i.agent,
    project: project ? { id: project.id, name: project.name, repo_full_name: project.repos[0]?.full_name ?? '' } : null,
    issues: i.issues.map((x) => ({ ...x })),
  }
}

function visible(store: Store, a: Access, i: IncidentRec): boolean {
  if (i.company_id !== a.member.company_id) return false
  const client = store.state.clients.find((c) => c.id === i.client_id)
  if (!client || !canSeeClient(a, client)) {
    const project = i.project_id ? store.state.projects.find((p) => p.id === i.project_id) : undefined
    return project !== undefined && canSeeProject(store, a, project)
  }
  return true
}

export function routes(ctx: Ctx): Hono<Env> {
  const api = new Hono<Env>()
  const store = ctx.store
  api.get('/incidents', (c) => {
    const { access } = requirePermission(c, 'incidents.read')
    const status = c.req.query('status') ?? ''
    if (status && status !== 'open' && status !== 'resolved') throw bad('status: use open or resolved')
    const q = { client: c.req.query('client_id'), monitor: c.req.query('monitor_id'), agent: c.req.query('agent_id') }
    const limit = intQuery(c, 'limit', 100, 1, 500)
    const list = store.state.incidents
      .filter((i) => visible(store, access, i))
      .filter((i) => (status === 'open' ? i.resolved_at === null : status === 'resolved' ? i.resolved_at !== null : true))
      .filter(
        (i) =>
          (!q.client || i.client_id === q.client) &&
          (!q.monitor || i.monitor?.id === q.monitor) &&
          (!q.agent || i.agent?.hostname === q.agent),
      )
      .sort((x, y) => Date.parse(y.started_at) - Date.parse(x.started_at))
      .slice(0, limit)
    return ok(
      c,
      list.map((i) => incidentRecord(store, i)),
    )
  })

  api.post('/incidents/:id/ack', (c) => {
    const { access, user } = requirePermission(c, 'incidents.ack')
    const i = store.state.incidents.find((x) => x.id === c.req.param('id'))
    if (!i || !visible(store, access, i)) throw notFound('Incident not found.')
    if (i.resolved_at !== null) throw new HttpError(409, 'incident_resolved', 'This incident is already resolved.')
    if (i.acknowledged_at === null) {
      i.acknowledged_at = ctx.clock.iso()
      i.acknowledged_by_id = user.id
    }
    return ok(c, incidentRecord(store, i))
  })
  return api
}
