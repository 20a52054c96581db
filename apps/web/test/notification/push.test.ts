import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { Api } from '@/api'
import {
  base64UrlToBytes,
  isAppleMobile,
  pushSupport,
  reregisterOnce,
  resetPushForTests,
  workerNavigationTarget,
  type PushEnvironment,
} from '@/features/notifications/composables/usePush'

const browser: PushEnvironment = {
  desktop: false,
  serviceWorker: true,
  pushManager: true,
  notification: true,
  userAgent: 'Mozilla/5.0 (X11; Linux x86_64) Chrome/120.0.0.0 Safari/537.36',
  platform: 'Linux x86_64',
  maxTouchPoints: 0,
  standalone: false,
}
const iphone = {
  userAgent: 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X) Version/17.2 Mobile Safari/604.1',
  platform: 'iPhone',
}
const ipadAsMac = {
  userAgent: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) Version/17.2 Safari/605.1.15',
  platform: 'MacIntel',
  maxTouchPoints: 5,
}
const mac = { ...ipadAsMac, maxTouchPoints: 0 }

describe('push detection', () => {
  it.each<[string, Partial<PushEnvironment>, string]>([
    ['an ordinary browser', {}, 'supported'],
    ['the desktop app', { desktop: true }, 'unsupported'],
    ['a browser without push', { pushManager: false }, 'unsupported'],
    ['a browser without service workers', { serviceWorker: false }, 'unsupported'],
    ['a browser without notifications', { notification: false }, 'unsupported'],
    ['Safari on an iPhone', { ...iphone, pushManager: false, notification: false }, 'needs-install'],
    ['an iPad that says it is a Mac', ipadAsMac, 'needs-install'],
    ['a home-screen app on an iPhone', { ...iphone, standalone: true }, 'supported'],
    ['a Mac', mac, 'supported'],
  ])('%s: %s', (_what, env, support) => expect(pushSupport({ ...browser, ...env })).toBe(support))

  it('recognises Apple phones and tablets only', () => {
    expect([iphone, ipadAsMac, mac].map((e) => isAppleMobile({ maxTouchPoints: 0, ...e }))).toEqual([true, true, false])
  })
})

describe('application server key', () => {
  it.each([
    ['AQID', [1, 2, 3]],
    ['-_8', [251, 255]],
    ['-_8=', [251, 255]],
    ['AA', [0]],
  ])('%s decodes to %j', (text, bytes) => expect([...base64UrlToBytes(text)]).toEqual(bytes))
})

describe('navigate messages from the worker', () => {
  it.each([
    [{ type: 'navigate', link: '/notifications' }, '/notifications'],
    [{ type: 'navigate', link: 'https://elsewhere.example.com/' }, null],
    [{ type: 'navigate', link: '//elsewhere.example.com/' }, null],
    [{ type: 'other', link: '/x' }, null],
    ['navigate', null],
  ])('%j → %s', (message, link) => expect(workerNavigationTarget(message)).toBe(link))
})

describe('re-registration', () => {
  const endpoint = 'https://push.example.com/send/abc'
  let getSubscription: ReturnType<typeof vi.fn>

  beforeEach(() => {
    resetPushForTests()
    getSubscription = vi.fn(async () => ({ endpoint, toJSON: () => ({ endpoint, keys: { p256dh: 'P', auth: 'A' } }) }))
    const registration = { pushManager: { getSubscription } }
    Object.defineProperty(navigator, 'serviceWorker', {
      configurable: true,
      value: { register: vi.fn(async () => registration), ready: Promise.resolve(registration) },
    })
    vi.stubGlobal('Notification', { permission: 'granted' })
  })
  afterEach(() => {
    delete (navigator as { serviceWorker?: unknown }).serviceWorker
    vi.unstubAllGlobals()
  })

  function fakeApi(opts: { enabled?: boolean; failPost?: number } = {}) {
    let failures = opts.failPost ?? 0
    const notifications = {
      pushConfig: vi.fn(async () => ({ enabled: opts.enabled ?? true, public_key: 'AQID' })),
      addPushSubscription: vi.fn(async () => {
        if (failures-- > 0) throw new Error('offline')
        return {}
      }),
    }
    return { notifications }
  }

  it('sends the existing subscription once per page load', async () => {
    const api = fakeApi()
    await reregisterOnce(api as unknown as Api, browser)
    await reregisterOnce(api as unknown as Api, browser)
    expect(api.notifications.addPushSubscription).toHaveBeenCalledTimes(1)
    expect(api.notifications.addPushSubscription).toHaveBeenCalledWith({ endpoint, keys: { p256dh: 'P', auth: 'A' } })
  })

  it('runs again after a failure, but not after a disabled server', async () => {
    const failing = fakeApi({ failPost: 1 })
    await reregisterOnce(failing as unknown as Api, browser)
    await reregisterOnce(failing as unknown as Api, browser)
    expect(failing.notifications.addPushSubscription).toHaveBeenCalledTimes(2)

    resetPushForTests()
    const disabled = fakeApi({ enabled: false })
    await reregisterOnce(disabled as unknown as Api, browser)
    await reregisterOnce(disabled as unknown as Api, browser)
    expect(disabled.notifications.pushConfig).toHaveBeenCalledTimes(1)
    expect(disabled.notifications.addPushSubscription).not.toHaveBeenCalled()
  })

  it('sends nothing without permission', async () => {
    vi.stubGlobal('Notification', { permission: 'default' })
    const api = fakeApi()
    await reregisterOnce(api as unknown as Api, browser)
    expect(getSubscription).toHaveBeenCalled()
    expect(api.notifications.addPushSubscription).not.toHaveBeenCalled()
  })
})
