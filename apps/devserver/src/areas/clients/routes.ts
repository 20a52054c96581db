import { type Context, Hono } from 'hono'
import type { ClientDetail, ClientRow, ClientStatus, Contact, HealthState, OnboardingTask } from '@quillbank/contract'
import { type Access, canSeeClient, canSeeProject } from '../../core/access.ts'
import type { Ctx, Env } from '../../core/context.ts'
import { companyAccess, requirePermission } from '../../core/session.ts'
import type { Store } from '../../core/store.ts'
import { bad, body, bool, forbidden, idList, notFound, ok, required, str } from '../../lib/http.ts'
import { newId } from '../../lib/ids.ts'
import { latestRun } from '../actions/checks.ts'
import { clientBoardRoutes } from './boards.ts'
import { peopleRoutes } from './people.ts'
import { type ClientRec, type ContactRec, type OnboardingTaskRec, STANDARD_ONBOARDING_TASKS, visibleClients } from './state.ts'

const STATUSES: ClientStatus[] = ['active', 'prospect', 'paused', 'archived']
const TASK_TITLE_MAX = 200
const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/

function openIncidents(store: Store, clientId: string) {
  return store.state.incidents.filter((i) => i.client_id === clientId && i.resolved_at === null)
}

function worstOf(store: Store, c: ClientRec): HealthState | null {
  const open = openIncidents(store, c.id)
  if (c.status !== 'active') return 'paused'
  return open.some((i) => i.kind === 'down' || i.kind === 'offline') ? 'down' : open.length ? 'warning' : null
}

function owner(store: Store, id: string | null) {
  const u = id ? store.user(id) : undefined
  return u ? { id: u.id, full_name: u.full_name, avatar_url: '' } : null
}

export function clientRow(store: Store, c: ClientRec): ClientRow {
  return {
    id: c.id,
    name: c.name,
    legal_name: c.legal_name,
    tax_id: c.tax_id,
    email: c.email,
    phone: c.phone,
    notes: c.notes,
    status: c.status,
    account_owner: owner(store, c.account_owner_id),
    owner_only: c.owner_only,
    is_internal: c.is_internal,
    worst_state: worstOf(store, c),
    services_count: 0,
    monitors_total: 0,
    monitors_down: 0,
    open_incidents: openIncidents(store, c.id).length,
  }
}

function clientDetail(store: Store, a: Access, c: ClientRec, now: number): ClientDetail {
  const row = clientRow(store, c)
  const projects = store.state.projects
    .filter((p) => p.client_id === c.id && canSeeProject(store, a, p))
    .sort((x, y) => x.name.localeCompare(y.name))
    .map((p) => ({
      id: p.id,
      name: p.name,
      failing: p.repos.some((r) => latestRun(store, r, now)?.conclusion === 'failure'),
      repo_count: p.repos.length,
    }))
  const contacts: Contact[] = store.state.contacts
    .filter((x) => x.client_id === c.id)
    .map(({ id, name, role, email, phone }) => ({ id, name, role, email, phone }))
  return {
    id: row.id,
    name: row.name,
    legal_name: row.legal_name,
    tax_id: row.tax_id,
    email: row.email,
    phone: row.phone,
    notes: row.notes,
    status: row.status,
    account_owner: row.account_owner,
    owner_only: row.owner_only,
    alerts_global_too: true,
    is_internal: row.is_internal,
    services: [],
    projects,
    contacts,
    open_incidents: row.open_incidents,
    created_at: c.created_at,
  }
}

function taskRecord(store: Store, t: OnboardingTaskRec): OnboardingTask {
  const by = t.done && t.done_by_id ? store.user(t.done_by_id) : undefined
  return { id: t.id, title: t.title, done: t.done, done_by_name: by?.full_name ?? '' }
}

function email(b: Record<string, unknown>): string {
  const v = str(b, 'email')
  if (v !== '' && !EMAIL.test(v)) throw bad('email: not a valid e-mail address')
  return v
}

function status(b: Record<string, unknown>): ClientStatus | undefined {
  if (b.status === undefined) return undefined
  if (!STATUSES.includes(b.status as ClientStatus)) throw bad('status: use active, prospect, paused or archived')
  return b.status as ClientStatus
}

export function routes(ctx: Ctx): Hono<Env> {
  const api = new Hono<Env>()
  const store = ctx.store

  /** The client, when the caller may see it; else a 404 so its existence does not leak. */
  function visibleClient(c: Context<Env>, id: string, ...perms: Parameters<typeof requirePermission>[1][]) {
    const a = requirePermission(c, ...(perms.length ? perms : (['clients.read'] as const)))
    const client = store.state.clients.find((x) => x.id === id)
    if (!client || !canSeeClient(a.access, client)) throw notFound('Client not found.')
    return { ...a, client }
  }

  function ownerId(b: Record<string, unknown>, companyId: string): string | null | undefined {
    if (b.account_owner_id === undefined) return undefined
    if (b.account_owner_id === null || b.account_owner_id === '') return null
    if (typeof b.account_owner_id !== 'string' || !store.membership(b.account_owner_id, companyId))
      throw bad('account_owner_id: not a member of this company')
    return b.account_owner_id
  }

  api.get('/clients', (c) => {
    const { access } = requirePermission(c, 'clients.read')
    const search = (c.req.query('search') ?? '').trim().toLowerCase()
    const st = c.req.query('status') ?? ''
    if (st && !STATUSES.includes(st as ClientStatus)) throw bad('status: unknown status')
    const list = visibleClients(store, access).filter(
      (x) => (!search || x.name.toLowerCase().includes(search)) && (!st || x.status === st),
    )
    return ok(
      c,
      list.map((x) => clientRow(store, x)),
    )
  })

  // Before `/clients/:id`, which would take "internal" for an id.
  api.get('/clients/internal', (c) => {
    const { access, company } = companyAccess(c)
    const internal = store.state.clients.find((x) => x.company_id === company.id && x.is_internal)
    if (!internal || !canSeeClient(access, internal)) throw notFound('Client not found.')
    return ok(c, { id: internal.id, name: internal.name })
  })

  api.get('/clients/:id', (c) => {
    const { access, client } = visibleClient(c, c.req.param('id'))
    return ok(c, clientDetail(store, access, client, ctx.clock.now()))
  })

  api.post('/clients', async (c) => {
    const { access, company } = requirePermission(c, 'clients.write')
    const b = await body(c)
    const rec: ClientRec = {
      id: newId(),
      company_id: company.id,
      name: required(b, 'name', 'Name', 200),
      legal_name: str(b, 'legal_name', { max: 200 }),
      tax_id: str(b, 'tax_id', { max: 50 }),
      email: email(b),
      phone: str(b, 'phone', { max: 50 }),
      notes: str(b, 'notes', { max: 5000 }),
      status: status(b) ?? 'active',
      account_owner_id: ownerId(b, company.id) ?? null,
      owner_only: false,
      is_internal: false,
      shared_with: [],
      created_at: new Date(ctx.clock.now()).toISOString(),
    }
    store.state.clients.push(rec)
    // Whoever adds a client can open it.
    if (!access.scopeAll && !access.member.client_ids.includes(rec.id)) access.member.client_ids.push(rec.id)
    store.save()
    return ok(c, { id: rec.id, name: rec.name }, undefined, 201)
  })

  api.patch('/clients/:id', async (c) => {
    const b = await body(c)
    const onlyFlag = Object.keys(b).every((k) => k === 'owner_only')
    const { access, client } = visibleClient(
      c,
      c.req.param('id'),
      ...(onlyFlag ? (['clients.owner_only', 'clients.write'] as const) : (['clients.write'] as const)),
    )
    const flag = bool(b, 'owner_only')
    if (flag !== undefined && !access.ownerHolder) throw forbidden('Only the Owner can change Owner only.')
    const next: Partial<ClientRec> = {}
    if (b.name !== undefined) next.name = required(b, 'name', 'Name', 200)
    if (b.legal_name !== undefined) next.legal_name = str(b, 'legal_name', { max: 200 })
    if (b.tax_id !== undefined) next.tax_id = str(b, 'tax_id', { max: 50 })
    if (b.email !== undefined) next.email = email(b)
    if (b.phone !== undefined) next.phone = str(b, 'phone', { max: 50 })
    if (b.notes !== undefined) next.notes = str(b, 'notes', { max: 5000 })
    const st = status(b)
    if (st !== undefined) {
      if (client.is_internal && st !== 'active') throw bad('status: the internal client stays active')
      next.status = st
    }
    const oid = ownerId(b, client.company_id)
    if (oid !== undefined) next.account_owner_id = oid
    if (flag !== undefined) next.owner_only = flag
    Object.assign(client, next)
    store.save()
    return ok(c, clientRow(store, client))
  })

  api.delete('/clients/:id', (c) => {
    const { client } = visibleClient(c, c.req.param('id'), 'clients.write')
    if (client.is_internal) throw bad('The internal client cannot be deleted.')
    const s = store.state
    const projectIds = new Set(s.projects.filter((p) => p.client_id === client.id).map((p) => p.id))
    s.projects = s.projects.filter((p) => !projectIds.has(p.id))
    s.incidents = s.incidents.filter((i) => i.client_id !== client.id)
    s.contacts = s.contacts.filter((x) => x.client_id !== client.id)
    s.onboarding_tasks = s.onboarding_tasks.filter((t) => t.client_id !== client.id)
    s.clients = s.clients.filter((x) => x.id !== client.id)
    for (const m of s.memberships) {
      m.client_ids = m.client_ids.filter((id) => id !== client.id)
      m.project_ids = m.project_ids.filter((id) => !projectIds.has(id))
    }
    store.save()
    return ok(c, null)
  })

  // Sharing an Owner-only client.
  api.get('/clients/:id/shares', (c) => {
    const { client } = visibleClient(c, c.req.param('id'), 'clients.owner_only')
    const users = (client.shared_with ?? []).map((id) => store.user(id)).filter((u) => u !== undefined)
    return ok(
      c,
      users.map((u) => ({ id: u.id, full_name: u.full_name })),
    )
  })

  api.put('/clients/:id/shares', async (c) => {
    const { client } = visibleClient(c, c.req.param('id'), 'clients.owner_only')
    const ids = idList(await body(c), 'user_ids') ?? []
    for (const id of ids) if (!store.membership(id, client.company_id)) throw bad('user_ids: not a member of this company')
    client.shared_with = ids
    store.save()
    return ok(c, null)
  })

  // Contacts.
  function contactBody(b: Record<string, unknown>): Omit<ContactRec, 'id' | 'client_id'> {
    return {
      name: required(b, 'name', 'Name', 200),
      role: str(b, 'role', { max: 200 }),
      email: email(b),
      phone: str(b, 'phone', { max: 50 }),
    }
  }
  function findContact(clientId: string, contactId: string): ContactRec {
    const rec = store.state.contacts.find((x) => x.id === contactId && x.client_id === clientId)
    if (!rec) throw notFound('Contact not found.')
    return rec
  }

  api.post('/clients/:id/contacts', async (c) => {
    const { client } = visibleClient(c, c.req.param('id'), 'clients.write')
    const rec: ContactRec = { id: newId(), client_id: client.id, ...contactBody(await body(c)) }
    store.state.contacts.push(rec)
    store.save()
    return ok(c, rec, undefined, 201)
  })

  api.patch('/clients/:id/contacts/:contactId', async (c) => {
    const { client } = visibleClient(c, c.req.param('id'), 'clients.write')
    const rec = findContact(client.id, c.req.param('contactId'))
    Object.assign(rec, contactBody(await body(c)))
    store.save()
    return ok(c, rec)
  })

  api.delete('/clients/:id/contacts/:contactId', (c) => {
    const { client } = visibleClient(c, c.req.param('id'), 'clients.write')
    const rec = findContact(client.id, c.req.param('contactId'))
    store.state.contacts = store.state.contacts.filter((x) => x !== rec)
    store.save()
    return ok(c, null)
  })

  // The onboarding checklist.
  const tasksOf = (clientId: string) => store.state.onboarding_tasks.filter((t) => t.client_id === clientId)

  function visibleTask(c: Context<Env>, write: boolean) {
    const a = requirePermission(c, write ? 'proposals.write' : 'proposals.read')
    const task = store.state.onboarding_tasks.find((t) => t.id === c.req.param('taskId'))
    const client = task && store.state.clients.find((x) => x.id === task.client_id)
    if (!task || !client || !canSeeClient(a.access, client)) throw notFound('Checklist item not found.')
    return { ...a, task }
  }

  api.get('/clients/:id/onboarding-tasks', (c) => {
    const { client } = visibleClient(c, c.req.param('id'), 'proposals.read')
    return ok(
      c,
      tasksOf(client.id).map((t) => taskRecord(store, t)),
    )
  })

  api.post('/clients/:id/onboarding-tasks/defaults', (c) => {
    const { client } = visibleClient(c, c.req.param('id'), 'proposals.write')
    const have = new Set(tasksOf(client.id).map((t) => t.title.toLowerCase()))
    for (const title of STANDARD_ONBOARDING_TASKS) {
      if (!have.has(title.toLowerCase()))
        store.state.onboarding_tasks.push({ id: newId(), client_id: client.id, title, done: false, done_by_id: null })
    }
    store.save()
    return ok(
      c,
      tasksOf(client.id).map((t) => taskRecord(store, t)),
    )
  })

  api.post('/clients/:id/onboarding-tasks', async (c) => {
    const { client } = visibleClient(c, c.req.param('id'), 'proposals.write')
    const rec: OnboardingTaskRec = {
      id: newId(),
      client_id: client.id,
      title: required(await body(c), 'title', 'Title', TASK_TITLE_MAX),
      done: false,
      done_by_id: null,
    }
    store.state.onboarding_tasks.push(rec)
    store.save()
    return ok(c, taskRecord(store, rec), undefined, 201)
  })

  api.patch('/onboarding-tasks/:taskId', async (c) => {
    const { task, user } = visibleTask(c, true)
    const b = await body(c)
    const done = bool(b, 'done')
    if (b.title !== undefined) task.title = required(b, 'title', 'Title', TASK_TITLE_MAX)
    if (done !== undefined) {
      task.done = done
      task.done_by_id = done ? user.id : null
    }
    store.save()
    return ok(c, taskRecord(store, task))
  })

  api.delete('/onboarding-tasks/:taskId', (c) => {
    const { task } = visibleTask(c, true)
    store.state.onboarding_tasks = store.state.onboarding_tasks.filter((t) => t !== task)
    store.save()
    return ok(c, null)
  })

  api.route('/', peopleRoutes(ctx))
  api.route('/', clientBoardRoutes(ctx))
  return api
}
