// The devserver as tests use it: its own process group on a free loopback port, with the control API.
import type { ChildProcess } from 'node:child_process'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { type CallInit, type CallResult, type Tokens, call, signIn } from './api.ts'
import { type DevControl, type ResetRequest, devControl } from './control.ts'
import { spawnGroup, stopGroup, waitForOutput } from './process.ts'
import { DEMO_PASSWORD, type SignIn } from './users.ts'

export const REPO = resolve(dirname(fileURLToPath(import.meta.url)), '../../..')
export const WEB_DIST = join(REPO, 'apps/web/dist')
const TSX = join(REPO, 'node_modules/.bin/tsx')
const MAIN = join(REPO, 'apps/devserver/src/main.ts')

export interface DevserverOptions {
  /** Initial state: "seed" (the demo company, default) or "empty" (a server that needs setup). */
  fixture?: ResetRequest['fixture']
  /** Access token lifetime: milliseconds, or a text such as "30s". */
  accessTtl?: number | string
  /** Web client folder to serve at / (default apps/web/dist). */
  web?: string
  /** Desktop update feed folder. */
  updates?: string
  /** Keep the store in this file. */
  data?: string
  /** A fixed port instead of a free one. */
  port?: number
  /** Further flags, as `main.ts` takes them. */
  args?: string[]
  env?: Record<string, string>
  /** Echo the server's output to stderr, for debugging; off by default. */
  echo?: boolean
}

export interface StartedDevserver {
  /** `http://127.0.0.1:PORT`, no trailing slash. */
  url: string
  dev: DevControl
  /** An API call of this server (see `call`). */
  call<T = any>(path: string, init?: CallInit): Promise<CallResult<T>>
  /** Signs in through the API: a sign-in, or a username with its password (default the demo password). */
  signIn(user: string | SignIn, password?: string): Promise<Tokens>
  /** Everything the server printed so far. */
  output(): string
  process: ChildProcess
  /** Ends its process group; safe to call twice. */
  stop(): Promise<void>
}

/** Starts a devserver and resolves once it listens. Stop it in `after()`; it is killed when the run ends regardless. */
export async function startDevserver(opts: DevserverOptions = {}): Promise<StartedDevserver> {
  const args = [MAIN, '--port', String(opts.port ?? 0), '--host', '127.0.0.1', '--dev-control', '--demo-password', DEMO_PASSWORD]
  if (opts.fixture) args.push('--fixture', opts.fixture)
  if (opts.accessTtl !== undefined)
    args.push('--access-ttl', typeof opts.accessTtl === 'number' ? `${opts.accessTtl}ms` : opts.accessTtl)
  if (opts.web) args.push('--web', resolve(opts.web))
  if (opts.updates) args.push('--updates', resolve(opts.updates))
  if (opts.data) args.push('--data', resolve(opts.data))
  args.push(...(opts.args ?? []))
  const child = spawnGroup(TSX, args, { cwd: REPO, env: { ...process.env, NODE_ENV: 'test', ...opts.env } })
  let out = ''
  const onData = (b: Buffer) => {
    out += b.toString()
    if (opts.echo) process.stderr.write(b)
  }
  child.stdout!.on('data', onData)
  child.stderr!.on('data', onData)
  let url: string
  try {
    url = (await waitForOutput(child, /devserver listening on (http:\/\/\S+)/, 30_000))[1]!.replace(/\/+$/, '')
  } catch (e) {
    await stopGroup(child)
    throw e
  }
  return {
    url,
    dev: devControl(url),
    call: (path, init) => call(url, path, init),
    signIn: (user, password = DEMO_PASSWORD) => signIn(url, typeof user === 'string' ? { username: user, password } : user),
    output: () => out,
    process: child,
    stop: () => stopGroup(child),
  }
}
