// Opening notifications and marking them read, shared by the bell and the inbox.
import { useRouter } from 'vue-router'
import { useApi } from '@/api'
import type { Notification } from '@quillbank/contract'
import { isUnread, linkTarget } from '../notifications'
import { openExternal } from '@/platform'
import { useUnreadCount } from './useUnreadCount'

// Ids being marked right now: a second click while the first request runs sends nothing more.
const marking = new Map<string, Promise<string>>()

/**
 * Marks one notification read on the server. Skipped when it is already read; while the same id is being
 * marked, the caller waits for that request. `onMarked` updates the caller's copy; the counter goes down by
 * one. Rejects with the server's error.
 */
export function markNotificationRead(
  n: Pick<Notification, 'id' | 'read_at'>,
  onMarked?: (readAt: string) => void,
  api = useApi(),
): Promise<void> {
  if (!isUnread(n)) return Promise.resolve()
  let run = marking.get(n.id)
  if (!run) {
    const unread = useUnreadCount()
    run = api.notifications
      .markRead(n.id)
      .then((reply) => {
        unread.count.value = Math.max(0, unread.count.value - 1)
        return typeof reply?.data?.read_at === 'string' ? reply.data.read_at : new Date().toISOString()
      })
      .finally(() => marking.delete(n.id))
    marking.set(n.id, run)
  }
  return run.then((readAt) => onMarked?.(readAt))
}

export function useNotifications() {
  const router = useRouter()

  /** Follows a notification's link: pages of the client inside it, other addresses in a new tab. */
  function follow(link: string | null | undefined) {
    const target = linkTarget(link)
    if (!target) return
    if (target.kind === 'route') void router.push(target.path).catch(() => {})
    else void openExternal(target.url)
  }

  /** Marks it read (failures are ignored here) and follows its link. */
  function open(n: Notification, onMarked?: (readAt: string) => void) {
    markNotificationRead(n, onMarked).catch(() => {})
    follow(n.link)
  }

  return { open, follow, markRead: markNotificationRead }
}
