import { type Context, Hono } from 'hono'
import type { NotificationPrefs, PushConfig, PushDevice, PushScope } from '@quillbank/contract'
import { type Access, canSeeClient, canSeeProject } from '../../core/access.ts'
import type { AccessRules } from '../../core/area.ts'
import type { Ctx, Env } from '../../core/context.ts'
import { companyAccess } from '../../core/session.ts'
import { bad, body, bool, idList, intQuery, notFound, ok, str } from '../../lib/http.ts'
import { newId } from '../../lib/ids.ts'
import { type PushDeviceRec, inScope, notificationRecord, pushTo } from './state.ts'

// A browser asks for the push key before anyone has signed in.
export const access: AccessRules = {
  'GET /push/config': 'public',
}

const DEFAULT_PREFS: NotificationPrefs = { digest: false, digest_hour: 8, timezone: 'UTC' }
const DEFAULT_SCOPE: PushScope = { all: true, client_ids: [], project_ids: [] }

function validZone(zone: string): boolean {
  try {
    new Intl.DateTimeFormat('en', { timeZone: zone })
    return zone !== ''
  } catch {
    return false
  }
}

function endpointProblem(endpoint: string): string | null {
  let u: URL
  try {
    u = new URL(endpoint)
  } catch {
    return 'endpoint: not a valid address'
  }
  const loopback = u.hostname === 'localhost' || u.hostname === '[::1]' || /^127\./.test(u.hostname)
  if (u.protocol === 'https:' || (u.protocol === 'http:' && loopback)) return null
  return 'endpoint: must be an https address'
}

export function routes(ctx: Ctx): Hono<Env> {
  const api = new Hono<Env>()
  const store = ctx.store

  /** The user's notifications in the active company, plus those that belong to no company. */
  const mine = (c: Context<Env>) => {
    const s = c.get('session')
    const companyId = s.company?.id ?? null
    return store.state.notifications.filter(
      (n) => n.user_id === s.user.id && (n.company_id === null || n.company_id === companyId),
    )
  }
  const scopeKey = (c: Context<Env>) => {
    const { user, company } = companyAccess(c)
    return `${user.id}:${company.id}`
  }
  const scopeOf = (c: Context<Env>): PushScope =>
    c.get('session').company ? (store.state.push_prefs[scopeKey(c)] ?? DEFAULT_SCOPE) : DEFAULT_SCOPE

  api.get('/notifications', (c) => {
    const unread = c.req.query('unread')
    const source = c.req.query('source') ?? ''
    if (source && source !== 'gitea' && source !== 'dashboard') throw bad('source: use gitea or dashboard')
    const page = intQuery(c, 'page', 1, 1, 100_000)
    const perPage = intQuery(c, 'per_page', 20, 1, 100)
    const scope = c.req.query('push_scope') === '1' ? scopeOf(c) : null
    const list = mine(c)
      .filter((n) => !(unread === '1' || unread === 'true') || n.read_at === null)
      .filter((n) => !source || n.source === source)
      .filter((n) => !scope || inScope(scope, n))
      .sort((a, b) => Date.parse(b.created_at) - Date.parse(a.created_at) || b.id.localeCompare(a.id))
    return ok(c, { items: list.slice((page - 1) * perPage, page * perPage).map(notificationRecord), total: list.length })
  })

  api.get('/notifications/unread-count', (c) => ok(c, { count: mine(c).filter((n) => n.read_at === null).length }))

  api.post('/notifications/read-all', (c) => {
    const at = ctx.clock.iso()
    let marked = 0
    for (const n of mine(c))
      if (n.read_at === null) {
        n.read_at = at
        marked++
      }
    return ok(c, { marked })
  })

  api.post('/notifications/:id/read', (c) => {
    const n = mine(c).find((x) => x.id === c.req.param('id'))
    if (!n) throw notFound('Notification not found.')
    n.read_at ??= ctx.clock.iso()
    return ok(c, notificationRecord(n))
  })

  api.get('/me/notification-prefs', (c) =>
    ok(c, { ...DEFAULT_PREFS, ...store.state.notification_prefs[c.get('session').user.id] }),
  )

  api.put('/me/notification-prefs', async (c) => {
    const id = c.get('session').user.id
    const b = await body(c)
    const next: NotificationPrefs = { ...DEFAULT_PREFS, ...store.state.notification_prefs[id], ...b } as NotificationPrefs
    if (typeof next.digest !== 'boolean') throw bad('digest: must be true or false')
    if (!Number.isInteger(next.digest_hour) || next.digest_hour < 0 || next.digest_hour > 23)
      throw bad('digest_hour: must be a whole hour from 0 to 23')
    if (typeof next.timezone !== 'string' || !validZone(next.timezone)) throw bad('timezone: unknown time zone')
    store.state.notification_prefs[id] = next
    return ok(c, next)
  })

  api.get('/me/push/prefs', (c) => ok(c, scopeOf(c)))

  api.put('/me/push/prefs', async (c) => {
    const { access } = companyAccess(c)
    const b = await body(c)
    const all = bool(b, 'all')
    if (all === undefined) throw bad('all: required')
    const clientIds = idList(b, 'client_ids') ?? []
    const projectIds = idList(b, 'project_ids') ?? []
    checkIds(access, clientIds, projectIds)
    const next: PushScope = { all, client_ids: clientIds, project_ids: projectIds }
    store.state.push_prefs[scopeKey(c)] = next
    return ok(c, next)
  })

  const checkIds = (a: Access, clientIds: string[], projectIds: string[]) => {
    for (const id of clientIds) {
      const cl = store.state.clients.find((x) => x.id === id)
      if (!cl || !canSeeClient(a, cl)) throw bad(`client_ids: unknown client ${id}`)
    }
    for (const id of projectIds) {
      const p = store.state.projects.find((x) => x.id === id)
      if (!p || !canSeeProject(store, a, p)) throw bad(`project_ids: unknown project ${id}`)
    }
  }

  api.get('/push/config', (c) => {
    const enabled = store.state.settings.push_enabled
    const data: PushConfig = { enabled, public_key: enabled ? ctx.push.publicKey : '' }
    return ok(c, data)
  })

  const devices = (userId: string) => store.state.push_devices.filter((d) => d.user_id === userId)
  const deviceRecord = (d: PushDeviceRec): PushDevice => ({
    id: d.id,
    user_agent: d.user_agent,
    created_at: d.created_at,
    last_success_at: d.last_success_at,
  })

  api.get('/me/push/subscriptions', (c) => ok(c, devices(c.get('session').user.id).map(deviceRecord)))

  api.post('/me/push/subscriptions', async (c) => {
    const user = c.get('session').user
    const b = await body(c)
    const endpoint = str(b, 'endpoint', { max: 2000 })
    const problem = endpointProblem(endpoint)
    if (problem) throw bad(problem)
    const keys = (b['keys'] ?? {}) as Record<string, unknown>
    const p256dh = typeof keys['p256dh'] === 'string' ? keys['p256dh'] : ''
    const authKey = typeof keys['auth'] === 'string' ? keys['auth'] : ''
    if (Buffer.from(p256dh, 'base64url').length !== 65) throw bad('keys.p256dh: must be a P-256 public key')
    if (Buffer.from(authKey, 'base64url').length < 16) throw bad('keys.auth: must be 16 bytes')
    // One endpoint is one device; subscribing again (or as another user) takes it over.
    store.state.push_devices = store.state.push_devices.filter((d) => d.endpoint !== endpoint)
    const rec: PushDeviceRec = {
      id: newId(),
      user_id: user.id,
      endpoint,
      p256dh,
      auth: authKey,
      user_agent: (c.req.header('user-agent') ?? '').slice(0, 500),
      created_at: ctx.clock.iso(),
      last_success_at: null,
    }
    store.state.push_devices.push(rec)
    return ok(c, deviceRecord(rec), undefined, 201)
  })

  api.delete('/me/push/subscriptions', async (c) => {
    const user = c.get('session').user
    const endpoint = str(await body(c), 'endpoint')
    if (endpoint === '') throw bad('endpoint: required')
    const before = store.state.push_devices.length
    store.state.push_devices = store.state.push_devices.filter((d) => !(d.user_id === user.id && d.endpoint === endpoint))
    return ok(c, { removed: before - store.state.push_devices.length })
  })

  api.post('/me/push/test', async (c) => {
    const user = c.get('session').user
    const result = await pushTo(ctx, user.id, {
      id: `test-${ctx.clock.now()}`,
      title: 'Quillbank',
      body: 'Test notification from Quillbank.',
      link: '/settings/notifications',
    })
    return ok(c, result)
  })
  return api
}
