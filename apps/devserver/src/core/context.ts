import type { Hono } from 'hono'
import type { ApiErrorBody } from '@quillbank/contract'
import type { Access } from './access.ts'
import type { Store } from './store.ts'
import type { Clock } from '../lib/clock.ts'
import type { Limiter } from '../lib/limiter.ts'
import type { VapidKeys } from '../lib/webpush.ts'
import type { State } from '../areas/index.ts'
import type { LoggedRequest, Mail } from '../areas/dev/control.ts'
import type { CompanyRec } from '../areas/companies/state.ts'
import type { UserRec } from '../areas/users/state.ts'

export interface Options {
  /** Lifetime of an access token, in ms. */
  accessTtlMs: number
  refreshTtlMs: number
  webDir: string
  updatesDir: string | null
  devControl: boolean
  /** Only the mail page of the control API (`make run`). */
  mailView: boolean
  dataFile: string | null
  fixture: string
  demoPassword: string
}

export interface Fault {
  method: string | null
  path: string
  remaining: number
  status: number
  code: ApiErrorBody['code']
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

/** The running server: its store and everything it keeps only in memory. */
export interface Ctx {
  store: Store
  clock: Clock
  opts: Options
  limiter: Limiter
  outbox: Mail[]
  setup: { token: string | null; expiresAt: number }
  faults: Fault[]
  delays: Delay[]
  requests: LoggedRequest[]
  push: VapidKeys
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
