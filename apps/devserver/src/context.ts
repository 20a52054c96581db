import type { Hono } from 'hono'
import type { Access } from './access.ts'
import type { Clock } from './lib/clock.ts'
import type { Limiter } from './lib/limiter.ts'
import type { CompanyRec, State, Store, UserRec } from './store.ts'

export interface Options {
  /** Lifetime of an access token, in ms. */
  accessTtlMs: number
  refreshTtlMs: number
  webDir: string
  updatesDir: string | null
  devControl: boolean
  dataFile: string | null
  fixture: string
  demoPassword: string
}

export interface Mail {
  to: string
  subject: string
  link: string
  at: string
}

export interface Fault {
  method: string | null
  path: string
  remaining: number
  status: number
  code: string
  error: string
  /** Drop the connection instead of answering. */
  network: boolean
}

export interface Delay {
  method: string | null
  path: string | null
  ms: number
  remaining: number | null
}

export interface Ctx {
  store: Store
  clock: Clock
  opts: Options
  limiter: Limiter
  outbox: Mail[]
  setup: { token: string | null; expiresAt: number }
  faults: Fault[]
  delays: Delay[]
  requests: { method: string; path: string; query: string; status: number; at: string }[]
  push: { publicKey: string; privateKey: Buffer }
  log: (line: string) => void
  /** Rebuild the state from a fixture name (or a full state) and forget every transient thing. */
  reset: (fixture: string | State) => void
}

export interface Session {
  user: UserRec
  refreshId: string
  /** Set when the request names a company (`X-Company-ID`) or the user has one to fall back on. */
  company: CompanyRec | null
  access: Access | null
}

export type Env = { Variables: { session: Session } }
export type Api = Hono<Env>
