// Browser push: whether this browser can take it, subscribing and unsubscribing this device, and sending
// the subscription to the server again once per page load.
import { ref, watch } from 'vue'
import { useApi, type Api } from '@/api'
import type { PushConfig, PushSubscribeBody } from '@quillbank/contract'
import { isDesktop } from '@/platform'
import { navigateTo } from '@/shared/navigate'
import { useAuthStore } from '@/features/session'

export const SERVICE_WORKER_URL = '/sw.js'
export const SERVICE_WORKER_SCOPE = '/'
export const PUSH_NOT_SET_UP = 'Browser notifications are not set up on this server.'
export const PUSH_BLOCKED = 'Notifications are blocked in your browser settings.'

export type PushSupport = 'supported' | 'unsupported' | 'needs-install'
/** What the browser panel shows: before anything is known, then one of the states below. */
export type PushState = 'checking' | 'disabled' | 'unsupported' | 'needs-install' | 'denied' | 'on' | 'off'

export interface PushEnvironment {
  desktop: boolean
  serviceWorker: boolean
  pushManager: boolean
  notification: boolean
  userAgent: string
  platform: string
  maxTouchPoints: number
  /** Running as a home-screen app. */
  standalone: boolean
}

/** iPhone, iPod or iPad, including an iPad that calls itself a Mac but has a touch screen. */
export function isAppleMobile(env: Pick<PushEnvironment, 'userAgent' | 'platform' | 'maxTouchPoints'>): boolean {
  if (/iPhone|iPad|iPod/i.test(env.userAgent) || /iPhone|iPad|iPod/i.test(env.platform)) return true
  return /^Mac/i.test(env.platform) && env.maxTouchPoints > 1
}

export function pushSupport(env: PushEnvironment): PushSupport {
  if (env.desktop) return 'unsupported'
  // Apple's phones and tablets only offer push to web apps added to the home screen.
  if (isAppleMobile(env) && !env.standalone) return 'needs-install'
  return env.serviceWorker && env.pushManager && env.notification ? 'supported' : 'unsupported'
}

export function currentPushEnvironment(): PushEnvironment {
  const nav = typeof navigator !== 'undefined' ? (navigator as Navigator & { standalone?: boolean }) : undefined
  const win = typeof window !== 'undefined' ? window : undefined
  let standalone = nav?.standalone === true
  try {
    standalone ||= !!win?.matchMedia?.('(display-mode: standalone)').matches
  } catch {
    // no media queries: not installed
  }
  return {
    desktop: isDesktop,
    serviceWorker: !!nav && 'serviceWorker' in nav,
    pushManager: !!win && 'PushManager' in win,
    notification: !!win && 'Notification' in win,
    userAgent: nav?.userAgent ?? '',
    platform: nav?.platform ?? '',
    maxTouchPoints: nav?.maxTouchPoints ?? 0,
    standalone,
  }
}

/** URL-safe Base64 (with or without its "=" padding) to bytes. */
export function base64UrlToBytes(text: string): Uint8Array<ArrayBuffer> {
  const plain = text.trim().replace(/-/g, '+').replace(/_/g, '/')
  const padded = plain + '='.repeat((4 - (plain.length % 4)) % 4)
  const binary = atob(padded)
  const out = new Uint8Array(binary.length)
  for (let i = 0; i < binary.length; i++) out[i] = binary.charCodeAt(i)
  return out
}

function sameBytes(a: ArrayBuffer | null | undefined, b: Uint8Array): boolean {
  if (!a) return false
  const x = new Uint8Array(a)
  return x.length === b.length && x.every((v, i) => v === b[i])
}

/** The body the server stores for a browser subscription. */
export function subscriptionBody(sub: PushSubscription): PushSubscribeBody {
  const json = sub.toJSON()
  return { endpoint: sub.endpoint, keys: { p256dh: json.keys?.p256dh ?? '', auth: json.keys?.auth ?? '' } }
}

// The server's push configuration, loaded once per page.
const config = ref<PushConfig | null>(null)
let configLoad: Promise<PushConfig> | null = null

export function loadPushConfig(api: Api = useApi(), force = false): Promise<PushConfig> {
  if (config.value && !force) return Promise.resolve(config.value)
  configLoad ??= api.notifications
    .pushConfig()
    .then((c) => {
      const value: PushConfig = {
        enabled: c?.enabled === true,
        public_key: typeof c?.public_key === 'string' ? c.public_key : '',
      }
      config.value = value
      return value
    })
    .finally(() => {
      configLoad = null
    })
  return configLoad
}

async function currentRegistration(): Promise<ServiceWorkerRegistration | undefined> {
  if (!('serviceWorker' in navigator)) return undefined
  return navigator.serviceWorker.getRegistration(SERVICE_WORKER_SCOPE)
}

async function registerWorker(): Promise<ServiceWorkerRegistration> {
  await navigator.serviceWorker.register(SERVICE_WORKER_URL, { scope: SERVICE_WORKER_SCOPE })
  // Subscribing needs an active worker; a fresh registration is still installing.
  return navigator.serviceWorker.ready
}

export async function subscribePush(api: Api = useApi()): Promise<void> {
  const c = await loadPushConfig(api)
  if (!c.enabled || !c.public_key) throw new Error(PUSH_NOT_SET_UP)
  const permission = await Notification.requestPermission()
  if (permission !== 'granted') throw new Error(PUSH_BLOCKED)
  const registration = await registerWorker()
  const key = base64UrlToBytes(c.public_key)
  const existing = await registration.pushManager.getSubscription()
  // A subscription made for another server key cannot be reused.
  if (existing && !sameBytes(existing.options.applicationServerKey, key)) await existing.unsubscribe()
  const sub = await registration.pushManager.subscribe({ userVisibleOnly: true, applicationServerKey: key })
  await api.notifications.addPushSubscription(subscriptionBody(sub))
}

export async function unsubscribePush(api: Api = useApi()): Promise<void> {
  const registration = await currentRegistration()
  const sub = await registration?.pushManager.getSubscription()
  if (!sub) return
  await api.notifications.removePushSubscription(sub.endpoint)
  await sub.unsubscribe()
}

/** Reads what the browser panel shows for this device. */
export async function readPushState(api: Api = useApi(), env = currentPushEnvironment()): Promise<PushState> {
  const c = await loadPushConfig(api)
  if (!c.enabled) return 'disabled'
  const support = pushSupport(env)
  if (support !== 'supported') return support
  const permission = Notification.permission
  if (permission === 'denied') return 'denied'
  const registration = await currentRegistration()
  const sub = await registration?.pushManager.getSubscription()
  return sub && permission === 'granted' ? 'on' : 'off'
}

export function usePush() {
  const api = useApi()
  return {
    config,
    readState: () => readPushState(api),
    subscribe: () => subscribePush(api),
    unsubscribe: () => unsubscribePush(api),
  }
}

// Re-registration: 'idle' until the first sign-in of this page, 'done' after it ran (or had nothing to do).
let reregistration: 'idle' | 'running' | 'done' = 'idle'

/** Sends this browser's subscription to the server again; only an error lets a later sign-in retry. */
export async function reregisterOnce(api: Api = useApi(), env = currentPushEnvironment()): Promise<void> {
  if (reregistration !== 'idle') return
  reregistration = 'running'
  try {
    if (pushSupport(env) !== 'supported') {
      reregistration = 'done'
      return
    }
    const c = await loadPushConfig(api)
    if (!c.enabled || !c.public_key) {
      reregistration = 'done'
      return
    }
    const registration = await registerWorker()
    const sub = await registration.pushManager.getSubscription()
    if (sub && Notification.permission === 'granted') await api.notifications.addPushSubscription(subscriptionBody(sub))
    reregistration = 'done'
  } catch {
    reregistration = 'idle'
  }
}

let watching = false

/** The worker asks a window it cannot navigate to move itself to a notification's link. */
export function workerNavigationTarget(message: unknown): string | null {
  const m = message as { type?: unknown; link?: unknown } | null
  if (!m || typeof m !== 'object' || m.type !== 'navigate' || typeof m.link !== 'string') return null
  return m.link.startsWith('/') && !m.link.startsWith('//') ? m.link : null
}

/** Called once at start-up: runs the re-registration the first time the user is signed in. */
export function reregisterPush(): void {
  if (isDesktop || watching) return
  watching = true
  if (typeof navigator !== 'undefined' && 'serviceWorker' in navigator) {
    navigator.serviceWorker.addEventListener('message', (event) => {
      const link = workerNavigationTarget(event.data)
      if (link) void navigateTo(link)
    })
  }
  const auth = useAuthStore()
  watch(
    () => auth.isAuthenticated,
    (signedIn) => {
      if (signedIn) void reregisterOnce()
    },
    { immediate: true },
  )
}

/** For tests: forget what this page did. */
export function resetPushForTests(): void {
  reregistration = 'idle'
  config.value = null
  configLoad = null
}
