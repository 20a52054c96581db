// Desktop notifications: the main window polls the unread notifications and hands new ones to the shell.
// Clicks come back as the shell's navigate event, which start-up already routes.
import { getCurrentScope, onScopeDispose, watch } from 'vue'
import { useApi } from '@/api'
import type { Notification } from '@quillbank/contract'
import { desktopNotifier, isDesktop, isSettingsWindow, type DesktopNotification } from '@/platform'
import { useAuthStore } from '@/features/session'
import { useCompanyStore } from '@/features/session'

export const DESKTOP_POLL_MS = 60_000
export const DESKTOP_POLL_PER_PAGE = 50
/** At most this many notifications at once; the rest are summed up in one more. */
export const DESKTOP_MAX_SHOWN = 5

export const DESKTOP_SETTING_KEY = 'quillbank:desktop-notifications'
export const DESKTOP_ASKED_KEY = 'quillbank:desktop-notifications-asked'
export const cursorKey = (userId: string, companyId: string) => `quillbank:notif-cursor:${userId}:${companyId}`

/** Plain text values in local storage, shared with the settings panel. */
export interface TextStore {
  get(key: string): string | null
  set(key: string, value: string): void
}

export const localText: TextStore = {
  get(key) {
    try {
      return window.localStorage.getItem(key)
    } catch {
      return null
    }
  },
  set(key, value) {
    try {
      window.localStorage.setItem(key, value)
    } catch {
      // storage refused: the setting lasts for this page only
    }
  },
}

/** Anything but "off", nothing included, means on. */
export function desktopNotificationsOn(store: TextStore = localText): boolean {
  return store.get(DESKTOP_SETTING_KEY) !== 'off'
}

export interface DesktopNotifierLike {
  isAuthorized(): Promise<boolean>
  requestAuthorization(): Promise<boolean>
  send(n: DesktopNotification): Promise<unknown>
}

export interface DesktopPollerDeps {
  /** The unread notifications in the push scope, newest first. */
  list(): Promise<Notification[]>
  notifier: DesktopNotifierLike
  store: TextStore
  now(): number
}

function createdMs(n: Pick<Notification, 'created_at'>): number {
  const t = Date.parse(n.created_at)
  return Number.isFinite(t) ? t : Number.NaN
}

export function createDesktopPoller(deps: DesktopPollerDeps) {
  let running = false

  /** Asks the system once per machine; the question is remembered before it is asked. */
  async function askOnce(): Promise<void> {
    if (deps.store.get(DESKTOP_ASKED_KEY) !== null) return
    deps.store.set(DESKTOP_ASKED_KEY, '1')
    try {
      await deps.notifier.requestAuthorization()
    } catch {
      // a refusal or an older shell: the poll checks again each time
    }
  }

  /** One poll for this user and company. Never two at a time; every failure ends it silently. */
  async function poll(userId: string, companyId: string): Promise<void> {
    if (running) return
    running = true
    try {
      const items = await deps.list()
      let newest = 0
      for (const n of items) {
        const t = createdMs(n)
        if (t > newest) newest = t
      }
      const key = cursorKey(userId, companyId)
      const stored = deps.store.get(key)
      const cursor = stored === null || stored.trim() === '' ? Number.NaN : Number(stored)
      // The first poll only learns where we are: what was there before is never shown.
      if (!Number.isFinite(cursor)) {
        deps.store.set(key, String(newest))
        return
      }
      const fresh = items.filter((n) => createdMs(n) > cursor).sort((a, b) => createdMs(a) - createdMs(b))
      if (fresh.length === 0) return
      // Advanced before the checks below, so what came in while switched off never shows later.
      deps.store.set(key, String(Math.max(cursor, newest)))
      if (!desktopNotificationsOn(deps.store)) return
      if (!(await deps.notifier.isAuthorized())) return
      for (const n of fresh.slice(-DESKTOP_MAX_SHOWN)) {
        await deps.notifier.send({ id: String(n.id), title: n.title, body: n.body ?? '', link: n.link ?? '' })
      }
      if (fresh.length > DESKTOP_MAX_SHOWN) {
        await deps.notifier.send({
          id: `more-${deps.now()}`,
          title: 'Quillbank',
          body: `${fresh.length - DESKTOP_MAX_SHOWN} more notifications`,
          link: '/notifications',
        })
      }
    } catch {
      // the next tick tries again
    } finally {
      running = false
    }
  }

  return { askOnce, poll }
}

/** Started by the frame; does nothing outside the desktop main window. */
export function useDesktopNotifications(): void {
  if (!isDesktop || isSettingsWindow || !desktopNotifier) return
  const api = useApi()
  const auth = useAuthStore()
  const company = useCompanyStore()
  const notifier = desktopNotifier
  const poller = createDesktopPoller({
    list: async () => {
      const reply = await api.notifications.list({ unread: true, per_page: DESKTOP_POLL_PER_PAGE, push_scope: true })
      return Array.isArray(reply?.data?.items) ? reply.data.items : []
    },
    notifier,
    store: localText,
    now: () => Date.now(),
  })

  let timer: ReturnType<typeof setInterval> | undefined
  let generation = 0
  const stop = () => {
    generation++
    clearInterval(timer)
    timer = undefined
  }

  // Compared as text: a refetched user record with the same id must not restart the poller.
  watch(
    () => JSON.stringify([auth.user?.id ?? null, company.activeId ?? null]),
    (pair) => {
      stop()
      const [userId, companyId] = JSON.parse(pair) as [string | null, string | null]
      if (!userId || !companyId) return
      const mine = generation
      void (async () => {
        await poller.askOnce()
        if (mine === generation) await poller.poll(userId, companyId)
      })()
      timer = setInterval(() => {
        if (typeof document !== 'undefined' && document.visibilityState === 'hidden') return
        void poller.poll(userId, companyId)
      }, DESKTOP_POLL_MS)
    },
    { immediate: true },
  )

  if (getCurrentScope()) onScopeDispose(stop)
}
