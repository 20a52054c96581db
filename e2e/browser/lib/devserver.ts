import { type ChildProcess, spawn } from 'node:child_process'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'

export const REPO = resolve(dirname(fileURLToPath(import.meta.url)), '../../..')
export const WEB_DIST = join(REPO, 'apps/web/dist')
const TSX = join(REPO, 'node_modules/.bin/tsx')
const MAIN = join(REPO, 'apps/devserver/src/main.ts')

export interface DevserverOptions {
  /** Initial state: "seed" (the demo company, default) or "empty" (a server that needs setup). */
  fixture?: string
  /** Access token lifetime: milliseconds, or a text such as "30s". */
  accessTtl?: number | string
  /** Web client folder to serve at / (default apps/web/dist). */
  web?: string
  /** Desktop update feed folder. */
  updates?: string
  /** Keep the store in this file. */
  data?: string
  /** Shown with every line of the server's output, for debugging; off by default. */
  echo?: boolean
}

export interface Fault {
  path: string
  status?: number
  code?: string
  error?: string
  count?: number
  method?: string
  /** Drop the connection instead of answering. */
  network?: boolean
}

export interface NewNotification {
  /** Username or id. */
  user: string
  title?: string
  body?: string
  link?: string
  kind?: string
  source?: 'gitea' | 'dashboard'
  /** Company name or id; null for a notification of no company; default the user's first company. */
  company?: string | null
  client_id?: string
  project_id?: string
  created_at?: string
  read?: boolean
  count?: number
  /** Also deliver it to the user's push subscriptions. */
  push?: boolean
}

export interface LoggedRequest {
  method: string
  path: string
  query: string
  status: number
  at: string
}

export interface DevControl {
  reset(fixture?: string): Promise<void>
  fail(f: Fault): Promise<void>
  clearFaults(): Promise<void>
  delay(d: { ms: number | string; path?: string; method?: string; count?: number }): Promise<void>
  clearDelays(): Promise<void>
  clock(c: { advance?: number | string; now?: string | number; reset?: boolean }): Promise<string>
  addNotification(n: NewNotification): Promise<{ id: string; title: string; created_at: string }[]>
  publishWeb(dir: string): Promise<void>
  publishUpdates(dir: string | null): Promise<void>
  requests(filter?: { path?: string; method?: string }): Promise<LoggedRequest[]>
  clearRequests(): Promise<void>
  mail(): Promise<{ to: string; subject: string; link: string; at: string }[]>
  setupToken(): Promise<string>
  settings(patch: { allow_org_creation?: boolean; gitea_configured?: boolean; push_enabled?: boolean }): Promise<void>
  patchUser(username: string, patch: Record<string, unknown>): Promise<void>
  revokeSessions(username: string): Promise<void>
}

export interface StartedDevserver {
  url: string
  /** Everything the server printed so far. */
  output: () => string
  dev: DevControl
  stop: () => Promise<void>
}

const running = new Set<ChildProcess>()
process.once('exit', () => {
  for (const child of running) killGroup(child, 'SIGKILL')
})

function killGroup(child: ChildProcess, signal: NodeJS.Signals) {
  try {
    if (child.pid) process.kill(-child.pid, signal)
  } catch {
    // already gone
  }
}

/** The devserver in its own process group on a free loopback port, with the control API. */
export async function startDevserver(opts: DevserverOptions = {}): Promise<StartedDevserver> {
  const args = [MAIN, '--port', '0', '--host', '127.0.0.1', '--dev-control']
  if (opts.fixture) args.push('--fixture', opts.fixture)
  if (opts.accessTtl !== undefined) args.push('--access-ttl', typeof opts.accessTtl === 'number' ? `${opts.accessTtl}ms` : opts.accessTtl)
  if (opts.web) args.push('--web', resolve(opts.web))
  if (opts.updates) args.push('--updates', resolve(opts.updates))
  if (opts.data) args.push('--data', resolve(opts.data))
  const child = spawn(TSX, args, { cwd: REPO, detached: true, stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, NODE_ENV: 'test' } })
  running.add(child)
  let out = ''
  const exited = new Promise<void>((r) => child.once('exit', () => r()))
  const url = await new Promise<string>((resolveUrl, reject) => {
    const timer = setTimeout(() => fail(new Error('devserver did not start within 30 s')), 30_000)
    const fail = (e: Error) => {
      clearTimeout(timer)
      killGroup(child, 'SIGKILL')
      reject(new Error(`${e.message}\n${out}`))
    }
    const onData = (chunk: Buffer) => {
      const text = chunk.toString()
      out += text
      if (opts.echo) process.stderr.write(text)
      const m = /devserver listening on (http:\/\/\S+)/.exec(out)
      if (m) {
        clearTimeout(timer)
        resolveUrl(m[1]!)
      }
    }
    child.stdout!.on('data', onData)
    child.stderr!.on('data', onData)
    child.once('exit', (code) => fail(new Error(`devserver exited with ${code}`)))
  })

  const call = async (method: string, path: string, body?: unknown) => {
    const res = await fetch(`${url}/__dev${path}`, {
      method,
      headers: body === undefined ? {} : { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    })
    const json = (await res.json().catch(() => null)) as { data?: unknown; error?: string } | null
    if (!res.ok) throw new Error(`devserver ${method} /__dev${path}: ${res.status} ${json?.error ?? ''}`)
    return json?.data as any
  }
  const dev: DevControl = {
    reset: async (fixture) => void (await call('POST', '/reset', fixture ? { fixture } : {})),
    fail: async (f) => void (await call('POST', '/fail', { status: 500, ...f })),
    clearFaults: async () => void (await call('DELETE', '/fail')),
    delay: async (d) => void (await call('POST', '/delay', d)),
    clearDelays: async () => void (await call('DELETE', '/delay')),
    clock: async (c) => (await call('POST', '/clock', c)).now,
    addNotification: (n) => call('POST', '/notifications', n),
    publishWeb: async (dir) => void (await call('POST', '/web', { dir: resolve(dir) })),
    publishUpdates: async (dir) => void (await call('POST', '/updates', { dir: dir === null ? null : resolve(dir) })),
    requests: (f = {}) => call('GET', `/requests?${new URLSearchParams(f as Record<string, string>)}`),
    clearRequests: async () => void (await call('DELETE', '/requests')),
    mail: () => call('GET', '/mail'),
    setupToken: async () => (await call('GET', '/setup-token')).token,
    settings: async (p) => void (await call('PATCH', '/settings', p)),
    patchUser: async (u, p) => void (await call('PATCH', `/users/${encodeURIComponent(u)}`, p)),
    revokeSessions: async (u) => void (await call('POST', `/users/${encodeURIComponent(u)}/revoke-sessions`)),
  }
  const stop = async () => {
    if (child.exitCode !== null || child.signalCode !== null) return
    killGroup(child, 'SIGTERM')
    const t = setTimeout(() => killGroup(child, 'SIGKILL'), 3000)
    await exited
    clearTimeout(t)
    running.delete(child)
  }
  return { url, output: () => out, dev, stop }
}
