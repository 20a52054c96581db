import type { PageQuery } from './envelope'

export type NotificationSource = 'gitea' | 'dashboard'

export type NotificationKind =
  | 'incident_opened'
  | 'incident_resolved'
  | 'sprint_started'
  | 'sprint_closed'
  | 'project_added'
  | 'bot_issue'
  | 'gitea_issue'
  | 'gitea_pull'
  | 'gitea_commit'
  | 'gitea_repository'
  | 'hit_list_due'
  | 'mention'

/** Element of `GET /notifications` → `data.items`. */
export interface Notification {
  id: string
  kind: NotificationKind | (string & {})
  source: NotificationSource
  title: string
  body?: string
  /** A path beginning with "/" or an outside address. */
  link?: string
  created_at: string
  read_at: string | null
}

/** Query of `GET /notifications`; flags are sent as 1. */
export interface NotificationsQuery extends PageQuery {
  unread?: 1
  source?: NotificationSource
  push_scope?: 1
}

/** Reply `data` of `GET /notifications/unread-count`. */
export interface UnreadCount {
  count: number
}

/** Reply `data` of `POST /notifications/read-all`. */
export interface ReadAllResult {
  marked: number
}

/** `GET`/`PUT /me/notification-prefs`. Unknown members are sent back unchanged. */
export interface NotificationPrefs {
  digest: boolean
  /** 0 to 23. */
  digest_hour: number
  /** IANA zone name. */
  timezone: string
  [extra: string]: unknown
}

/** `GET`/`PUT /me/push/prefs`: which notifications are pushed to devices. */
export interface PushScope {
  all: boolean
  client_ids: string[]
  project_ids: string[]
}

/** Reply of `GET /push/config`. */
export interface PushConfig {
  enabled: boolean
  /** URL-safe Base64 application server key; empty when push is off. */
  public_key: string
}

/** Element of `GET /me/push/subscriptions`. */
export interface PushDevice {
  id: string
  user_agent: string
  created_at: string
  last_success_at: string | null
}

/** Body of `POST /me/push/subscriptions`. */
export interface PushSubscribeBody {
  endpoint: string
  keys: { p256dh: string; auth: string }
}

/** Body of `DELETE /me/push/subscriptions`. */
export interface PushUnsubscribeBody {
  endpoint: string
}

/** Reply of `POST /me/push/test`. */
export interface PushTestResult {
  sent: number
  failed: number
}
