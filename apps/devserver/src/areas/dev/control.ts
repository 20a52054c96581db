import type { ApiErrorBody, NotificationSource } from '@quillbank/contract'
import type { Settings } from '../instance/state.ts'
import type { FixtureName } from '../../fixtures.ts'

// The shapes of the /__dev/ control API: what tests send and get back (inside the usual `data`).

/** `POST /__dev/reset`: a fixture by name (default "seed"), or a whole store. */
export interface ResetRequest {
  fixture?: FixtureName
  state?: unknown
}

/** `POST /__dev/fail`: the next `count` (1) matching calls fail. */
export interface FaultRequest {
  /** May use `*` and may leave out `/api/v1`. */
  path: string
  method?: string
  /** 400-599; unused with `network`. */
  status?: number
  code?: ApiErrorBody['code']
  error?: string
  count?: number
  /** Drop the connection instead of answering. */
  network?: boolean
}

/** `POST /__dev/delay`: slow matching calls down (all of them, or the next `count`). */
export interface DelayRequest {
  /** Milliseconds, or a text such as "2s". */
  ms: number | string
  path?: string
  method?: string
  count?: number
}

/** `POST /__dev/clock`. */
export interface ClockRequest {
  advance?: number | string
  now?: string | number
  reset?: boolean
}

/** `POST /__dev/notifications`. */
export interface NotificationRequest {
  /** Username or id. */
  user: string
  title?: string
  body?: string
  link?: string
  kind?: string
  source?: NotificationSource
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

/** `PATCH /__dev/users/{username}`. */
export interface UserPatch {
  must_change_password?: boolean
  temp_password_expires_at?: string | null
  disabled?: boolean
  is_site_admin?: boolean
  /** The user's Gitea connection, merged into the current one; null removes it. */
  gitea?: Record<string, unknown> | null
}

export type SettingsPatch = Partial<Settings>

/** `PATCH /__dev/gitea`: the fake Gitea behind the server. */
export interface GiteaPatch {
  /** Every company's bot token is set (or none is). */
  bot?: boolean
  /** The server's token can read repository permissions. */
  permissions_readable?: boolean
  /** Gitea reports rights per unit (else one level per repository). */
  unit_rights?: boolean
}

/** A link the server "sent" (invites, e-mail confirmation), as `GET /__dev/mail` lists it. */
export interface Mail {
  to: string
  subject: string
  link: string
  at: string
}

/** A served call, as `GET /__dev/requests` lists it. */
export interface LoggedRequest {
  method: string
  path: string
  query: string
  status: number
  at: string
}
export type { State } from '../index.ts'
