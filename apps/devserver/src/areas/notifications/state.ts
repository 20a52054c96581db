import type { Notification, NotificationPrefs, PushDevice, PushScope, PushTestResult } from '@quillbank/contract'
import type { Ctx } from '../../core/context.ts'
import { deliver } from '../../lib/webpush.ts'

export interface NotificationRec extends Notification {
  user_id: string
  /** Null for notifications that belong to no company (mentions, reminders). */
  company_id: string | null
  client_id: string | null
  project_id: string | null
}

export interface PushDeviceRec extends PushDevice {
  user_id: string
  endpoint: string
  p256dh: string
  auth: string
}

export interface NotificationsState {
  notifications: NotificationRec[]
  notification_prefs: Record<string, NotificationPrefs>
  /** Keyed by `<user id>:<company id>`. */
  push_prefs: Record<string, PushScope>
  push_devices: PushDeviceRec[]
}

export const notificationsState = (): NotificationsState => ({
  notifications: [],
  notification_prefs: {},
  push_prefs: {},
  push_devices: [],
})

export function notificationRecord(n: NotificationRec): Notification {
  return {
    id: n.id,
    kind: n.kind,
    source: n.source,
    title: n.title,
    ...(n.body === undefined ? {} : { body: n.body }),
    ...(n.link === undefined ? {} : { link: n.link }),
    created_at: n.created_at,
    read_at: n.read_at,
  }
}

/** Whether a notification passes a push scope: records tied to no client or project always do. */
export function inScope(scope: PushScope, n: NotificationRec): boolean {
  if (scope.all || (n.client_id === null && n.project_id === null)) return true
  return (
    (n.client_id !== null && scope.client_ids.includes(n.client_id)) ||
    (n.project_id !== null && scope.project_ids.includes(n.project_id))
  )
}

/** Deliver one payload to every device of a user; dead subscriptions are dropped. */
export async function pushTo(ctx: Ctx, userId: string, payload: object): Promise<PushTestResult> {
  const targets = ctx.store.state.push_devices.filter((d) => d.user_id === userId)
  const outcomes = await Promise.all(targets.map((d) => deliver(ctx.push, d, payload, ctx.clock.now())))
  const result: PushTestResult = { sent: 0, failed: 0 }
  targets.forEach((d, i) => {
    if (outcomes[i] === 'sent') {
      result.sent++
      d.last_success_at = ctx.clock.iso()
    } else result.failed++
  })
  const gone = new Set(targets.filter((_, i) => outcomes[i] === 'gone').map((d) => d.id))
  if (gone.size) ctx.store.state.push_devices = ctx.store.state.push_devices.filter((d) => !gone.has(d.id))
  ctx.store.save()
  return result
}
