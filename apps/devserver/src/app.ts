import { randomBytes } from 'node:crypto'
import { Hono, type Context } from 'hono'
import { bodyLimit } from 'hono/body-limit'
import type { Ctx, Env, Fault, Options } from './context.ts'
import { Clock } from './lib/clock.ts'
import { HttpError, errorBody } from './lib/http.ts'
import { Limiter } from './lib/limiter.ts'
import { newVapidKeys } from './lib/webpush.ts'
import { demoState, emptyState } from './seed.ts'
import { type State, Store } from './store.ts'
import * as auth from './routes/auth.ts'
import * as clients from './routes/clients.ts'
import * as companies from './routes/companies.ts'
import * as dev from './routes/dev.ts'
import * as gitea from './routes/gitea.ts'
import * as incidents from './routes/incidents.ts'
import * as instance from './routes/instance.ts'
import * as invites from './routes/invites.ts'
import * as notifications from './routes/notifications.ts'
import * as projects from './routes/projects.ts'
import * as updates from './routes/updates.ts'
import * as users from './routes/users.ts'
import * as web from './routes/web.ts'
import * as work from './routes/work.ts'

export const FIXTURES = ['seed', 'empty'] as const

export function fixtureState(name: string, now: number, demoPassword: string): State {
  if (name === 'seed' || name === 'demo') return demoState(now, demoPassword)
  if (name === 'empty') return emptyState()
  throw new HttpError(400, 'validation_failed', `fixture: unknown fixture ${JSON.stringify(name)} (use ${FIXTURES.join(' or ')})`)
}

/** Origins of the desktop app (any qbapp: origin) and of local development pages. */
export function allowedOrigin(origin: string): boolean {
  return /^qbapp:/i.test(origin) || /^http:\/\/(127\.0\.0\.1|localhost|\[::1\])(:\d{1,5})?$/i.test(origin)
}

const ALLOW_HEADERS = 'Authorization, Content-Type, Accept, Accept-Language, X-Company-ID'
const ALLOW_METHODS = 'GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS'

function globMatch(pattern: string, path: string): boolean {
  const re = new RegExp('^' + pattern.split('*').map((p) => p.replace(/[.+?^${}()|[\]\\]/g, '\\$&')).join('.*') + '$')
  return re.test(path) || (!pattern.startsWith('/api/') && re.test(path.replace(/^\/api\/v1(?=\/)/, '')))
}

export interface Devserver {
  app: Hono<Env>
  ctx: Ctx
}

export function createDevserver(opts: Options, log: (line: string) => void = (l) => console.log(l)): Devserver {
  const clock = new Clock()
  const store = Store.open(opts.dataFile, () => fixtureState(opts.fixture, clock.now(), opts.demoPassword))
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
      store.replace(typeof fixture === 'string' ? fixtureState(fixture, clock.now(), opts.demoPassword) : fixture)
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
    return c.json({ error: 'Something went wrong on the server.', code: 'internal_error' }, 500)
  })

  // Request log, for tests that count calls.
  app.use('*', async (c, next) => {
    await next()
    if (c.req.path.startsWith('/__dev')) return
    ctx.requests.push({ method: c.req.method, path: c.req.path, query: new URL(c.req.url).search, status: c.res.status, at: clock.iso() })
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
    const matches = (m: string | null, p: string | null) => (m === null || m === c.req.method) && (p === null || globMatch(p, c.req.path))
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
    return c.json({ error: f.error, code: f.code }, (f.status || 502) as 500)
  }

  // Uploads are at most 5 MB; anything larger is refused before it is read.
  app.use(
    '/api/*',
    bodyLimit({
      maxSize: 6 * 1024 * 1024,
      onError: (c) => c.json({ error: 'The request is too large.', code: 'file_too_large' }, 413),
    }),
  )

  // Changes are written to the data file once a write has succeeded.
  app.use('/api/*', async (c, next) => {
    await next()
    if (c.req.method !== 'GET' && c.req.method !== 'HEAD' && c.res.status < 400) store.save()
  })

  const api = new Hono<Env>()
  for (const area of [instance, auth, users, companies, gitea, invites, projects, clients, incidents, notifications, updates, work]) area.register(api, ctx)
  api.all('*', () => {
    throw new HttpError(404, 'not_found', 'Not found.')
  })
  app.route('/api/v1', api)
  app.all('/api/*', () => {
    throw new HttpError(404, 'not_found', 'Not found.')
  })
  if (opts.devControl) dev.register(app, ctx)
  web.register(app, ctx)
  return { app, ctx }
}
