import { Hono } from 'hono'
import type { ClientRow, HealthState } from '@quillbank/contract'
import type { Ctx, Env } from '../../core/context.ts'
import { requirePermission } from '../../core/session.ts'
import type { Store } from '../../core/store.ts'
import { bad, ok } from '../../lib/http.ts'
import { type ClientRec, visibleClients } from './state.ts'

const STATUSES = ['active', 'prospect', 'paused', 'archived']

export function clientRow(store: Store, c: ClientRec): ClientRow {
  const owner = c.account_owner_id ? store.user(c.account_owner_id) : undefined
  const open = store.state.incidents.filter((i) => i.client_id === c.id && i.resolved_at === null)
  const worst: HealthState | null =
    c.status !== 'active' ? 'paused' : open.some((i) => i.kind === 'down' || i.kind === 'offline') ? 'down' : open.length ? 'warning' : null
  return {
    id: c.id,
    name: c.name,
    legal_name: c.legal_name,
    tax_id: c.tax_id,
    email: c.email,
    phone: c.phone,
    notes: c.notes,
    status: c.status,
    account_owner: owner ? { id: owner.id, full_name: owner.full_name, avatar_url: '' } : null,
    owner_only: c.owner_only,
    is_internal: c.is_internal,
    worst_state: worst,
    services_count: 0,
    monitors_total: 0,
    monitors_down: 0,
    open_incidents: open.length,
  }
}

export function routes(ctx: Ctx): Hono<Env> {
  const api = new Hono<Env>()
  api.get('/clients', (c) => {
    const { access } = requirePermission(c, 'clients.read')
    const search = (c.req.query('search') ?? '').trim().toLowerCase()
    const status = c.req.query('status') ?? ''
    if (status && !STATUSES.includes(status)) throw bad('status: unknown status')
    const list = visibleClients(ctx.store, access).filter((x) => (!search || x.name.toLowerCase().includes(search)) && (!status || x.status === status))
    return ok(c, list.map((x) => clientRow(ctx.store, x)))
  })
  return api
}
