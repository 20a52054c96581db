import { $api } from './client'
import type {
  Envelope,
  Notification,
  NotificationPrefs,
  NotificationSource,
  Paged,
  PushConfig,
  PushDevice,
  PushScope,
  PushSubscribeBody,
  PushTestResult,
  ReadAllResult,
  UnreadCount,
} from '@quillbank/contract'

export interface ListNotificationsQuery {
  unread?: boolean
  source?: NotificationSource
  page?: number
  per_page?: number
  /** Only what the user chose to have pushed to devices. */
  push_scope?: boolean
}

/** The push calls answer with or without the `data` envelope. */
export function pushPayload<T>(reply: unknown): T {
  if (reply && typeof reply === 'object' && !Array.isArray(reply) && 'data' in reply) return (reply as { data: T }).data
  return reply as T
}

const push = async <T>(path: string, init: Parameters<typeof $api>[1] = {}): Promise<T> =>
  pushPayload<T>(await $api<unknown>(path, init))

export const notificationsApi = {
  list: (query: ListNotificationsQuery = {}, signal?: AbortSignal) =>
    $api<Envelope<Paged<Notification>>>('/notifications', {
      query: {
        unread: query.unread ? 1 : undefined,
        source: query.source || undefined,
        page: query.page,
        per_page: query.per_page,
        push_scope: query.push_scope ? 1 : undefined,
      },
      signal,
    }),
  unreadCount: (signal?: AbortSignal) => $api<Envelope<UnreadCount>>('/notifications/unread-count', { signal }),
  markRead: (id: string) => $api<Envelope<Notification>>(`/notifications/${encodeURIComponent(id)}/read`, { method: 'POST' }),
  markAllRead: () => $api<Envelope<ReadAllResult>>('/notifications/read-all', { method: 'POST' }),

  prefs: (signal?: AbortSignal) => $api<Envelope<NotificationPrefs>>('/me/notification-prefs', { signal }),
  putPrefs: (prefs: NotificationPrefs) =>
    $api<Envelope<NotificationPrefs>>('/me/notification-prefs', { method: 'PUT', body: prefs }),

  pushPrefs: (signal?: AbortSignal) => push<PushScope>('/me/push/prefs', { signal }),
  putPushPrefs: (scope: PushScope) => push<PushScope>('/me/push/prefs', { method: 'PUT', body: scope }),
  pushConfig: (signal?: AbortSignal) => push<PushConfig>('/push/config', { signal }),
  pushSubscriptions: (signal?: AbortSignal) => push<PushDevice[]>('/me/push/subscriptions', { signal }),
  addPushSubscription: (body: PushSubscribeBody) => push<PushDevice>('/me/push/subscriptions', { method: 'POST', body }),
  removePushSubscription: (endpoint: string) => push<unknown>('/me/push/subscriptions', { method: 'DELETE', body: { endpoint } }),
  sendPushTest: () => push<PushTestResult>('/me/push/test', { method: 'POST' }),
}
