// Cache keys of the notifications area: one key per endpoint and arguments.
import { inboxKey, type InboxQuery } from './notifications'

export const notificationKeys = {
  /** The bell's first page of `/notifications`. */
  bell: () => 'notifications-bell',
  /** One page of the inbox, by its filters. */
  inbox: (q: InboxQuery) => inboxKey(q),
  prefs: () => 'notification-prefs',
  pushDevices: () => 'push-devices',
  pushPrefs: () => 'push-prefs',
}
