// The unread notification counter shared by the bell, the Inbox item and the inbox page.
import { useApi } from '@/api'
import { useSharedState } from '@/shared/composables/useSharedState'

export const UNREAD_POLL_MS = 60_000

let inFlight: Promise<void> | null = null

export function useUnreadCount() {
  const count = useSharedState('notifications-unread', () => 0)
  const api = useApi()

  /** Failures leave the count as it was. */
  function refresh(): Promise<void> {
    inFlight ??= api.notifications
      .unreadCount()
      .then((reply) => {
        const n = reply?.data?.count
        if (typeof n === 'number' && Number.isFinite(n)) count.value = Math.max(0, n)
      })
      .catch(() => {})
      .finally(() => {
        inFlight = null
      })
    return inFlight
  }

  return { count, refresh }
}

/** The badge text: the count, or "9+" above nine. */
export function unreadBadge(count: number): string {
  return count > 9 ? '9+' : String(count)
}
