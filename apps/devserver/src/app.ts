import { randomBytes } from 'node:crypto'
import { Hono, type Context } from 'hono'
import { bodyLimit } from 'hono/body-limit'
import type { Area, RouteAccess } from './core/area.ts'
import type { Ctx, Env, Fault, Options } from './core/context.ts'
import { gate } from './core/session.ts'
import { Store } from './core/store.ts'
import { Clock } from './lib/clock.ts'
import { HttpError, errorBody } from './lib/http.ts'
import { Limiter } from './lib/limiter.ts'
import { newVapidKeys } from './lib/webpush.ts'
import { AREAS, type State, completeState, demoState, emptyState } from './areas/index.ts'
import { withScaleBoard } from './areas/boards/seed.ts'
import { mailRoutes } from './areas/dev/mail.ts'
import * as dev from './areas/dev/routes.ts'
import * as web from './areas/web/routes.ts'
import { fakeGiteaRoutes } from './areas/company-settings/index.ts'
import { addScaleClients } from './areas/clients/scaleFixture.ts'
import { addScaleProjects } from './areas/projects/scaleFixture.ts'
import { addScaleIssues } from './areas/issues/scaleFixture.ts'
import { withScaleRuns } from './areas/actions/scaleFixture.ts'
import { ATTACHMENT_REQUEST_MAX, ATTACHMENT_UPLOAD } from './areas/issues/routes.ts'

import { FIXTURES, type FixtureName } from './fixtures.ts'

const API_BASE = '/api/v1'

export { FIXTURES }

/** Every fixture's builder; a name in FIXTURES without one does not compile. */
const BUILDERS: Record<FixtureName, (now: number, demoPassword: string) => State> = {
  seed: (now, pw) => demoState(now, pw),
  empty: () => emptyState(),
  'boards-scale': (now, pw) => withScaleBoard(demoState(now, pw)),
  'clients-scale': (now, pw) => addScaleClients(demoState(now, pw), now),
  'projects-scale': (now, pw) => addScaleProjects(demoState(now, pw), now),
  'issues-scale': (now, pw) => addScaleIssues(demoState(now, pw), now),
  'actions-scale': (now, pw) => withScaleRuns(demoState(now, pw), now),
}

export function fixtureState(name: string, now: number, demoPassword: string): State {
  const build = name === 'demo' ? BUILDERS.seed : (BUILDERS as Record<string, (typeof BUILDERS)['seed'] | undefined>)[name]
  if (!build)
    throw new HttpError(400, 'validation_failed', `fixture: unknown fixture ${JSON.stringify(name)} (use ${FIXTURES.join(', ')})`)
  return build(now, demoPassword)
}

/** Origins of the desktop app (any qbapp: origin) and of local development pages. */
export function allowedOrigin(origin: string): boolean {
  return /^qbapp:/i.test(origin) || /^http:\/\/(127\.0\.0\.1|localhost|\[::1\])(:\d{1,5})?$/i.test(origin)
}

const ALLOW_HEADERS = 'Authorization, Content-Type, Accept, Accept-Language, X-Company-ID'
const ALLOW_METHODS = 'GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS'

function globMatch(pattern: string, path: string): boolean {
  const re = new RegExp(
    '^' +
      pattern
        .split('*')
        .map((p) => p.replace(/[.+?^${}()|[\]\\]/g, '\\$&'))
        .join('.*') +
      '$',
  )
  return re.test(path) || (!pattern.startsWith('/api/') && re.test(path.replace(/^\/api\/v1(?=\/)/, '')))
}

export interface Devserver {
  app: Hono<Env>
  ctx: Ctx
}

export function createDevserver(opts: Options, log: (line: string) => void = (l) => console.log(l)): Devserver {
  const clock = new Clock()
  const store = Store.open(opts.dataFile, () => fixtureState(opts.fixture, clock.now(), opts.demoPassword), completeState)
  const ctx: Ctx = {
    store,
    clock,
    opts,
    limiter: new Limiter(() => clock.now()),
    outbox: [],
    setup: { token: null, expiresAt: 0 },
    faults: [],
    delays: [],
    requests: [],
    push: newVapidKeys(),
    log,
    reset(fixture) {
      clock.reset()
      store.replace(typeof fixture === 'string' ? fixtureState(fixture, clock.now(), opts.demoPassword) : completeState(fixture))
      ctx.limiter.clear()
      ctx.outbox.length = 0
      ctx.faults.length = 0
      ctx.delays.length = 0
      ctx.requests.length = 0
      armSetup()
    },
  }
  // A fresh server prints a one-time token; whoever reads the log may set it up.
  function armSetup() {
    ctx.setup = { token: null, expiresAt: 0 }
    if (store.state.users.length > 0) return
    ctx.setup = { token: randomBytes(18).toString('base64url'), expiresAt: clock.now() + 3_600_000 }
    log(`devserver: setup token: ${ctx.setup.token} (valid for 1 hour; restart for a new one)`)
  }
  armSetup()

  const app = new Hono<Env>()

  app.onError((err, c) => {
    if (err instanceof HttpError) {
      for (const [k, v] of Object.entries(err.headers)) c.header(k, v)
      return c.json(errorBody(err), err.status)
    }
    log(`devserver: ${c.req.method} ${c.req.path} failed: ${err instanceof Error ? (err.stack ?? err.message) : String(err)}`)
    return c.json(errorBody({ message: 'Something went wrong on the server.', code: 'internal_error' }), 500)
  })

  // Request log, for tests that count calls.
  app.use('*', async (c, next) => {
    await next()
    if (c.req.path.startsWith('/__dev')) return
    ctx.requests.push({
      method: c.req.method,
      path: c.req.path,
      query: new URL(c.req.url).search,
      status: c.res.status,
      at: clock.iso(),
    })
    if (ctx.requests.length > 2000) ctx.requests.splice(0, ctx.requests.length - 2000)
  })

  app.use('*', async (c, next) => {
    const origin = c.req.header('origin')
    const allowed = origin !== undefined && allowedOrigin(origin)
    if (c.req.method === 'OPTIONS' && c.req.header('access-control-request-method')) {
      if (!allowed) return c.body(null, 403)
      return c.body(null, 204, {
        'Access-Control-Allow-Origin': origin,
        'Access-Control-Allow-Methods': ALLOW_METHODS,
        'Access-Control-Allow-Headers': ALLOW_HEADERS,
        'Access-Control-Max-Age': '600',
        Vary: 'Origin, Access-Control-Request-Method, Access-Control-Request-Headers',
      })
    }
    await next()
    if (allowed) {
      c.header('Access-Control-Allow-Origin', origin)
      c.header('Access-Control-Expose-Headers', 'Content-Disposition, Retry-After, WWW-Authenticate')
    }
    c.header('Vary', 'Origin', { append: true })
  })

  // Injected delays and faults apply to everything but the control API.
  app.use('*', async (c, next) => {
    if (c.req.path.startsWith('/__dev')) return next()
    const matches = (m: string | null, p: string | null) =>
      (m === null || m === c.req.method) && (p === null || globMatch(p, c.req.path))
    for (const d of ctx.delays)
      if (matches(d.method, d.path) && d.remaining !== 0) {
        if (d.remaining !== null) d.remaining--
        await new Promise((r) => setTimeout(r, d.ms))
      }
    const fault = ctx.faults.find((f) => f.remaining > 0 && matches(f.method, f.path))
    if (fault) return injected(c, fault)
    return next()
  })
  const injected = (c: Context<Env>, f: Fault) => {
    f.remaining--
    if (f.remaining === 0) ctx.faults.splice(ctx.faults.indexOf(f), 1)
    if (f.network) {
      const env = c.env as { incoming?: { socket?: { destroy(): void } } } | undefined
      env?.incoming?.socket?.destroy()
    }
    return c.json(errorBody({ message: f.error, code: f.code }), (f.status || 502) as 500)
  }

  // Uploads are at most 5 MB, issue attachments 25 MiB; anything larger is refused before it is read.
  const tooLarge = (c: Context) => c.json(errorBody({ message: 'The request is too large.', code: 'file_too_large' }), 413)
  const bodyLimits = {
    small: bodyLimit({ maxSize: 6 * 1024 * 1024, onError: tooLarge }),
    attachment: bodyLimit({ maxSize: ATTACHMENT_REQUEST_MAX, onError: tooLarge }),
  }
  app.use('/api/*', (c, next) => (ATTACHMENT_UPLOAD.test(c.req.path) ? bodyLimits.attachment : bodyLimits.small)(c, next))

  // Changes are written to the data file once a write has succeeded.
  app.use('/api/*', async (c, next) => {
    await next()
    if (c.req.method !== 'GET' && c.req.method !== 'HEAD' && c.res.status < 400) store.save()
  })

  app.route(API_BASE, areaApi(ctx))
  app.all('/api/*', () => {
    throw new HttpError(404, 'not_found', 'Not found.')
  })
  if (opts.devControl) app.route('/__dev', dev.routes(ctx))
  else if (opts.mailView) app.route('/__dev', mailRoutes(ctx))
  app.route('/', fakeGiteaRoutes(ctx))
  app.route('/', web.routes(ctx))
  return { app, ctx }
}

/** The areas' routes behind the one sign-in gate, which knows each area's exceptions. */
// eslint-disable-next-line @typescript-eslint/no-explicit-any -- any area, whatever its slice
export function areaApi(ctx: Ctx, areas: readonly Area<any>[] = AREAS): Hono<Env> {
  const api = new Hono<Env>()
  const rules = new Map<string, RouteAccess>()
  const mounted = areas.flatMap((area) => {
    if (!area.routes) return []
    const sub = area.routes(ctx)
    const registered = new Set(sub.routes.map((r) => `${r.method} ${r.path}`))
    for (const [route, rule] of Object.entries(area.access ?? {})) {
      // A misspelt exception would leave its route behind the default: refuse to start instead.
      if (!registered.has(route)) throw new Error(`area ${area.name}: access names ${route}, which it has no route for`)
      rules.set(route, rule)
    }
    return [sub]
  })
  api.use('*', gate(ctx, rules, API_BASE))
  for (const sub of mounted) api.route('/', sub)
  api.all('*', () => {
    throw new HttpError(404, 'not_found', 'Not found.')
  })
  return api
}
