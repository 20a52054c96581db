// A typed client of the devserver's /__dev/ control API (the server mounts it with --dev-control).
import { resolve } from 'node:path'
import type { Notification } from '@quillbank/contract'
import type {
  ClockRequest,
  DelayRequest,
  FaultRequest,
  GiteaPatch,
  LoggedRequest,
  Mail,
  NotificationRequest,
  ResetRequest,
  SettingsPatch,
  State,
  UserPatch,
} from '@quillbank/devserver/control'
import { call } from './api.ts'

export type {
  ClockRequest,
  DelayRequest,
  FaultRequest,
  GiteaPatch,
  LoggedRequest,
  Mail,
  NotificationRequest,
  ResetRequest,
  SettingsPatch,
  State,
  UserPatch,
}

export interface DevControl {
  /** Back to a fixture (default "seed") or a whole store; clears faults, delays, clock, limits, mail and the request log. */
  reset(fixture?: ResetRequest['fixture'] | { state: unknown }): Promise<{ fixture: string; needs_setup: boolean }>
  state(): Promise<State>
  /** The next matching calls fail (status 500 unless given). */
  fail(f: FaultRequest): Promise<void>
  clearFaults(): Promise<void>
  delay(d: DelayRequest): Promise<void>
  clearDelays(): Promise<void>
  /** Moves the server's clock; answers its time now. */
  clock(c: ClockRequest): Promise<string>
  addNotification(n: NotificationRequest): Promise<Notification[]>
  publishWeb(dir: string): Promise<void>
  publishUpdates(dir: string | null): Promise<void>
  requests(filter?: { path?: string; method?: string }): Promise<LoggedRequest[]>
  clearRequests(): Promise<void>
  mail(): Promise<Mail[]>
  clearMail(): Promise<void>
  setupToken(): Promise<string>
  settings(patch: SettingsPatch): Promise<void>
  /** The fake Gitea: bot token, permission reading, rights per unit, the org for new repositories. */
  gitea(patch: GiteaPatch): Promise<void>
  patchUser(username: string, patch: UserPatch): Promise<void>
  revokeSessions(username: string): Promise<void>
  /** Gitea refuses the sprint milestones of these repositories (full names); an empty list ends it. */
  milestoneFailures(repos: string[]): Promise<void>
}

/** The control API of the server at `base`; a refused call throws with the server's text. */
export function devControl(base: string): DevControl {
  const dev = async (method: string, path: string, body?: unknown): Promise<any> => {
    const r = await call<{ data?: unknown; error?: string } | null>(base, `/__dev${path}`, { method, body })
    if (r.status >= 400)
      throw new Error(`devserver ${method} /__dev${path}: ${r.status} ${r.body?.error ?? JSON.stringify(r.body)}`)
    return r.body?.data
  }
  const none = async (p: Promise<unknown>) => void (await p)
  return {
    reset: (f) => dev('POST', '/reset', typeof f === 'object' ? f : f ? { fixture: f } : {}),
    state: async () => (await call<State>(base, '/__dev/state')).body,
    fail: (f) => none(dev('POST', '/fail', { status: 500, ...f })),
    clearFaults: () => none(dev('DELETE', '/fail')),
    delay: (d) => none(dev('POST', '/delay', d)),
    clearDelays: () => none(dev('DELETE', '/delay')),
    clock: async (c) => (await dev('POST', '/clock', c)).now,
    addNotification: (n) => dev('POST', '/notifications', n),
    publishWeb: (dir) => none(dev('POST', '/web', { dir: resolve(dir) })),
    publishUpdates: (dir) => none(dev('POST', '/updates', { dir: dir === null ? null : resolve(dir) })),
    requests: (f = {}) => dev('GET', `/requests?${new URLSearchParams(f as Record<string, string>)}`),
    clearRequests: () => none(dev('DELETE', '/requests')),
    mail: () => dev('GET', '/mail'),
    clearMail: () => none(dev('DELETE', '/mail')),
    setupToken: async () => (await dev('GET', '/setup-token')).token,
    settings: (p) => none(dev('PATCH', '/settings', p)),
    gitea: (p) => none(dev('PATCH', '/gitea', p)),
    patchUser: (u, p) => none(dev('PATCH', `/users/${encodeURIComponent(u)}`, p)),
    revokeSessions: (u) => none(dev('POST', `/users/${encodeURIComponent(u)}/revoke-sessions`)),
    milestoneFailures: (repos) => none(dev('PUT', '/milestone-failures', { repos })),
  }
}
