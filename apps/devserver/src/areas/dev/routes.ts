import { existsSync, statSync } from 'node:fs'
import { resolve } from 'node:path'
import { Hono } from 'hono'
import type { NotificationSource, PullCheck } from '@quillbank/contract'
import type { Ctx, Env } from '../../core/context.ts'
import { HttpError, bad, body, bool, notFound, ok, str } from '../../lib/http.ts'
import { parseDuration } from '../../lib/clock.ts'
import { newId } from '../../lib/ids.ts'
import type { State } from '../index.ts'
import { revokeSessions } from '../auth/state.ts'
import { type NotificationRec, inScope, notificationRecord, pushTo } from '../notifications/state.ts'
import { mailRoutes } from './mail.ts'
import { findPull, headSha } from '../pulls/state.ts'
import { pushCommit } from '../pulls/routes.ts'
import { setPullChecks, startPullRuns } from '../actions/checks.ts'

const num = (v: unknown, key: string, dflt?: number): number => {
  if (v === undefined && dflt !== undefined) return dflt
  if (typeof v !== 'number' || !Number.isFinite(v)) throw bad(`${key}: must be a number`)
  return v
}

const msOf = (v: unknown, key: string): number => (typeof v === 'string' ? parseDuration(v) : num(v, key))

function folder(v: unknown): string {
  if (typeof v !== 'string' || v === '') throw bad('dir: required')
  const dir = resolve(v)
  if (!existsSync(dir) || !statSync(dir).isDirectory()) throw bad(`dir: ${dir} is not a folder`)
  return dir
}

/** The control API for tests, mounted at `/__dev` only with `--dev-control`. Shapes: control.ts. */
export function routes(ctx: Ctx): Hono<Env> {
  const dev = new Hono<Env>()
  const store = ctx.store

  dev.get('/', (c) =>
    ok(c, {
      endpoints: [
        'POST /__dev/reset {fixture?: "seed"|"empty"|"boards-scale"|"clients-scale", state?}',
        'GET /__dev/state',
        'POST /__dev/fail {path, method?, status, code?, error?, count?, network?}',
        'DELETE /__dev/fail',
        'POST /__dev/delay {path?, method?, ms, count?}',
        'DELETE /__dev/delay',
        'GET|POST /__dev/clock {now?, advance?, reset?}',
        'POST /__dev/notifications {user, title, ...}',
        'GET|POST /__dev/web {dir}',
        'POST /__dev/updates {dir|null}',
        'GET|DELETE /__dev/mail',
        'GET|DELETE /__dev/requests',
        'GET /__dev/setup-token',
        'PATCH /__dev/settings',
        'PATCH /__dev/gitea {bot?, permissions_readable?, unit_rights?}',
        'PUT /__dev/milestone-failures {repos: full names whose sprint milestones Gitea refuses}',
        'PATCH /__dev/users/:username',
        'POST /__dev/users/:username/revoke-sessions',
        'POST /__dev/pulls/:repoId/:number/push {files?, message?, author?}',
        'PATCH /__dev/pulls/:repoId/:number {checks?, mergeable?, draft?}',
      ],
    }),
  )

  dev.post('/reset', async (c) => {
    const b = await body(c)
    if (b['state'] !== undefined) {
      const st = b['state'] as State
      if (!st || st.version !== 1) throw bad('state: not a store of version 1')
      ctx.reset(st)
    } else {
      const fixture = str(b, 'fixture') || 'seed'
      ctx.reset(fixture)
    }
    return ok(c, { fixture: b['state'] ? 'state' : str(b, 'fixture') || 'seed', needs_setup: store.state.users.length === 0 })
  })

  dev.get('/state', (c) => c.json(store.state))

  dev.post('/fail', async (c) => {
    const b = await body(c)
    const path = str(b, 'path')
    if (!path.startsWith('/')) throw bad('path: must start with "/"')
    const network = bool(b, 'network') ?? false
    const status = network ? 0 : num(b['status'], 'status')
    if (!network && (status < 400 || status > 599)) throw bad('status: use 400-599')
    ctx.faults.push({
      method: str(b, 'method').toUpperCase() || null,
      path,
      remaining: num(b['count'], 'count', 1),
      status,
      code: str(b, 'code') || 'injected_fault',
      error: str(b, 'error') || `Injected failure (${status || 'network'}).`,
      network,
    })
    return ok(c, { faults: ctx.faults.length })
  })
  dev.delete('/fail', (c) => {
    ctx.faults.length = 0
    return ok(c, { faults: 0 })
  })

  dev.post('/delay', async (c) => {
    const b = await body(c)
    const path = str(b, 'path') || null
    ctx.delays.push({
      method: str(b, 'method').toUpperCase() || null,
      path,
      ms: msOf(b['ms'], 'ms'),
      remaining: b['count'] === undefined ? null : num(b['count'], 'count'),
    })
    return ok(c, { delays: ctx.delays.length })
  })
  dev.delete('/delay', (c) => {
    ctx.delays.length = 0
    return ok(c, { delays: 0 })
  })

  dev.put('/milestone-failures', async (c) => {
    const repos = (await body(c))['repos']
    if (!Array.isArray(repos) || repos.some((r) => typeof r !== 'string')) throw bad('repos: a list of repository full names')
    store.state.sprint_failing_repos = repos as string[]
    return ok(c, { repos })
  })

  dev.get('/clock', (c) => ok(c, { now: ctx.clock.iso() }))
  dev.post('/clock', async (c) => {
    const b = await body(c)
    if (b['reset'] === true) ctx.clock.reset()
    if (b['now'] !== undefined) {
      const t = typeof b['now'] === 'number' ? b['now'] : Date.parse(String(b['now']))
      if (!Number.isFinite(t)) throw bad('now: not a time')
      ctx.clock.set(t)
    }
    if (b['advance'] !== undefined) ctx.clock.advance(msOf(b['advance'], 'advance'))
    return ok(c, { now: ctx.clock.iso() })
  })

  dev.post('/notifications', async (c) => {
    const b = await body(c)
    const who = str(b, 'user')
    const user = store.state.users.find((u) => u.id === who || u.username.toLowerCase() === who.toLowerCase())
    if (!user) throw bad('user: unknown user')
    const companyArg = b['company'] === null ? null : str(b, 'company')
    let companyId: string | null
    if (companyArg === null) companyId = null
    else if (companyArg === '') companyId = store.membershipsOf(user.id)[0]?.company_id ?? null
    else {
      const co = store.state.companies.find((x) => x.id === companyArg || x.name.toLowerCase() === companyArg.toLowerCase())
      if (!co) throw bad('company: unknown company')
      companyId = co.id
    }
    const source = (str(b, 'source') || 'dashboard') as NotificationSource
    if (source !== 'gitea' && source !== 'dashboard') throw bad('source: use gitea or dashboard')
    const count = num(b['count'], 'count', 1)
    const title = str(b, 'title') || 'Test notification'
    const created: NotificationRec[] = []
    const base = b['created_at'] === undefined ? ctx.clock.now() : Date.parse(String(b['created_at']))
    for (let i = 0; i < count; i++) {
      const n: NotificationRec = {
        id: newId(),
        user_id: user.id,
        company_id: companyId,
        client_id: str(b, 'client_id') || null,
        project_id: str(b, 'project_id') || null,
        kind: str(b, 'kind') || 'mention',
        source,
        title: count > 1 ? `${title} ${i + 1}` : title,
        ...(str(b, 'body') ? { body: str(b, 'body') } : {}),
        ...(str(b, 'link') ? { link: str(b, 'link') } : {}),
        // Spread over milliseconds so that their order is the order given.
        created_at: ctx.clock.iso(base - (count - 1 - i)),
        read_at: b['read'] === true ? ctx.clock.iso() : null,
      }
      created.push(n)
    }
    store.state.notifications.push(...created)
    store.save()
    if (b['push'] === true) {
      const scope = companyId ? store.state.push_prefs[`${user.id}:${companyId}`] : undefined
      for (const n of created)
        if (!scope || inScope(scope, n))
          await pushTo(ctx, user.id, { id: n.id, title: n.title, body: n.body ?? '', link: n.link ?? '/' })
    }
    return ok(c, created.map(notificationRecord), undefined, 201)
  })

  dev.get('/web', (c) => ok(c, { dir: ctx.opts.webDir }))
  dev.post('/web', async (c) => {
    ctx.opts.webDir = folder((await body(c))['dir'])
    ctx.log(`devserver: serving the web client from ${ctx.opts.webDir}`)
    return ok(c, { dir: ctx.opts.webDir })
  })

  dev.post('/updates', async (c) => {
    const b = await body(c)
    ctx.opts.updatesDir = b['dir'] === null ? null : folder(b['dir'])
    return ok(c, { dir: ctx.opts.updatesDir })
  })

  dev.route('/', mailRoutes(ctx))
  dev.delete('/mail', (c) => {
    ctx.outbox.length = 0
    return ok(c, [])
  })

  dev.get('/requests', (c) => {
    const path = c.req.query('path')
    const method = c.req.query('method')?.toUpperCase()
    return ok(
      c,
      ctx.requests.filter((r) => (!path || r.path === path) && (!method || r.method === method)),
    )
  })
  dev.delete('/requests', (c) => {
    ctx.requests.length = 0
    return ok(c, [])
  })

  dev.get('/setup-token', (c) => {
    if (!ctx.setup.token) throw notFound('No setup token: the server is set up.')
    return ok(c, { token: ctx.setup.token })
  })

  dev.patch('/settings', async (c) => {
    const b = await body(c)
    const s = store.state.settings
    for (const k of ['allow_org_creation', 'gitea_configured', 'push_enabled'] as const) {
      const v = bool(b, k)
      if (v !== undefined) s[k] = v
    }
    store.save()
    return ok(c, s)
  })

  dev.patch('/gitea', async (c) => {
    const b = await body(c)
    const g = store.state.gitea_server
    const bot = bool(b, 'bot')
    if (bot !== undefined) for (const rec of Object.values(store.state.company_gitea)) rec.bot_token_set = bot
    for (const k of ['permissions_readable', 'unit_rights'] as const) {
      const v = bool(b, k)
      if (v !== undefined) g[k] = v
    }
    store.save()
    return ok(c, { permissions_readable: g.permissions_readable, unit_rights: g.unit_rights })
  })

  dev.patch('/users/:username', async (c) => {
    const user = store.state.users.find((u) => u.username === c.req.param('username'))
    if (!user) throw notFound('No such user.')
    const b = await body(c)
    for (const k of ['must_change_password', 'disabled', 'is_site_admin'] as const) {
      const v = bool(b, k)
      if (v !== undefined) user[k] = v
    }
    if (b['temp_password_expires_at'] !== undefined)
      user.temp_password_expires_at = b['temp_password_expires_at'] === null ? null : String(b['temp_password_expires_at'])
    if (b['gitea'] !== undefined) {
      if (b['gitea'] === null) delete store.state.gitea[user.id]
      else {
        const before = store.state.gitea[user.id] ?? {
          connected: false,
          login: user.gitea_login,
          expires_at: null,
          reconnect_required: false,
        }
        store.state.gitea[user.id] = { ...before, ...(b['gitea'] as object) }
      }
    }
    store.save()
    return ok(c, { id: user.id, username: user.username })
  })

  dev.post('/users/:username/revoke-sessions', (c) => {
    const user = store.state.users.find((u) => u.username === c.req.param('username'))
    if (!user) throw notFound('No such user.')
    revokeSessions(ctx, user.id)
    store.save()
    return ok(c, { revoked: true })
  })

  const pullOf = (c: { req: { param: (k: string) => string | undefined } }) => {
    const pull = findPull(store.state.pulls, c.req.param('repoId') ?? '', Number(c.req.param('number')))
    if (!pull) throw notFound('Pull request not found.')
    return pull
  }

  // A push to the head branch: new commit, checks running again, older reviews stale.
  dev.post('/pulls/:repoId/:number/push', async (c) => {
    const pull = pullOf(c)
    const b = await body(c)
    const files = (b['files'] ?? { 'PUSHED.md': `Pushed at ${new Date(ctx.clock.now()).toISOString()}\n` }) as Record<
      string,
      string | null
    >
    const before = headSha(pull)
    const sha = pushCommit(
      pull,
      files,
      str(b, 'message') || 'Follow-up commit',
      str(b, 'author') || pull.issue.author.login,
      new Date(ctx.clock.now()).toISOString(),
    )
    startPullRuns(store, pull, before, ctx.clock.now())
    store.save()
    return ok(c, { sha })
  })

  dev.patch('/pulls/:repoId/:number', async (c) => {
    const pull = pullOf(c)
    const b = await body(c)
    if (Array.isArray(b['checks'])) setPullChecks(store, pull, b['checks'] as PullCheck[], ctx.clock.now())
    const mergeable = bool(b, 'mergeable')
    if (mergeable !== undefined) pull.mergeable = mergeable
    const draft = bool(b, 'draft')
    if (draft !== undefined) pull.draft = draft
    store.save()
    return ok(c, { ok: true })
  })

  dev.all('/*', () => {
    throw new HttpError(404, 'not_found', 'No such control endpoint.')
  })
  return dev
}
