import { describe, expect, it } from 'vitest'
import type { Notification } from '@quillbank/contract'
import type { DesktopNotification } from '@/platform'
import {
  DESKTOP_ASKED_KEY,
  DESKTOP_SETTING_KEY,
  createDesktopPoller,
  cursorKey,
  type TextStore,
} from '@/features/notifications/composables/useDesktopNotifications'

const T0 = Date.parse('2025-03-05T10:00:00Z')

function note(i: number, extra: Partial<Notification> = {}): Notification {
  return {
    id: `n${i}`,
    kind: 'mention',
    source: 'dashboard',
    title: `Title ${i}`,
    body: `Body ${i}`,
    link: `/projects/${i}`,
    created_at: new Date(T0 + i * 1000).toISOString(),
    read_at: null,
    ...extra,
  }
}

/** The server's unread list (newest first), a notifier and storage the test can look into. */
function setup(opts: { authorized?: boolean; failList?: boolean } = {}) {
  let unread: Notification[] = []
  const sent: DesktopNotification[] = []
  const values = new Map<string, string>()
  const store: TextStore = { get: (k) => values.get(k) ?? null, set: (k, v) => void values.set(k, v) }
  const calls = { requested: 0, listed: 0 }
  const poller = createDesktopPoller({
    list: async () => {
      calls.listed++
      if (opts.failList) throw new Error('offline')
      return [...unread].sort((a, b) => Date.parse(b.created_at) - Date.parse(a.created_at))
    },
    notifier: {
      isAuthorized: async () => opts.authorized ?? true,
      requestAuthorization: async () => {
        calls.requested++
        return true
      },
      send: async (n) => void sent.push(n),
    },
    store,
    now: () => 4242,
  })
  return {
    poller,
    sent,
    values,
    calls,
    add: (...ns: Notification[]) => void (unread = [...unread, ...ns]),
  }
}

describe('desktop notification poller', () => {
  it('shows nothing on the first poll, whatever is unread, then shows what is new', async () => {
    const t = setup()
    t.add(note(1), note(2), note(3))
    await t.poller.poll('u1', 'c1')
    expect(t.sent).toEqual([])
    expect(t.values.get(cursorKey('u1', 'c1'))).toBe(String(T0 + 3000))

    await t.poller.poll('u1', 'c1')
    expect(t.sent).toEqual([])

    t.add(note(4, { body: undefined, link: undefined }))
    await t.poller.poll('u1', 'c1')
    expect(t.sent).toEqual([{ id: 'n4', title: 'Title 4', body: '', link: '' }])
    expect(t.values.get(cursorKey('u1', 'c1'))).toBe(String(T0 + 4000))
  })

  it('turns seven new notifications into the newest five, oldest first, and one that counts the rest', async () => {
    const t = setup()
    await t.poller.poll('u1', 'c1')
    t.add(...[1, 2, 3, 4, 5, 6, 7].map((i) => note(i)))
    await t.poller.poll('u1', 'c1')
    expect(t.sent.map((n) => n.id)).toEqual(['n3', 'n4', 'n5', 'n6', 'n7', 'more-4242'])
    expect(t.sent[5]).toEqual({ id: 'more-4242', title: 'Quillbank', body: '2 more notifications', link: '/notifications' })
    expect(t.sent[0]).toEqual({ id: 'n3', title: 'Title 3', body: 'Body 3', link: '/projects/3' })
  })

  it('keeps a separate cursor per user and company', async () => {
    const t = setup()
    t.add(note(1))
    await t.poller.poll('u1', 'c1')
    t.add(note(2))
    // Another company has never been polled: its first poll only learns where it stands.
    await t.poller.poll('u1', 'c2')
    expect(t.sent).toEqual([])
    expect(t.values.get(cursorKey('u1', 'c2'))).toBe(String(T0 + 2000))
    // Back in the first company, the notification that arrived meanwhile is new there.
    await t.poller.poll('u1', 'c1')
    expect(t.sent.map((n) => n.id)).toEqual(['n2'])
  })

  it.each([
    ['switched off', { off: true, authorized: true }],
    ['not allowed by the system', { off: false, authorized: false }],
  ])('advances the cursor while %s, so those notifications never show later', async (_what, c) => {
    const t = setup({ authorized: c.authorized })
    await t.poller.poll('u1', 'c1')
    if (c.off) t.values.set(DESKTOP_SETTING_KEY, 'off')
    t.add(note(1), note(2))
    await t.poller.poll('u1', 'c1')
    expect(t.sent).toEqual([])
    expect(t.values.get(cursorKey('u1', 'c1'))).toBe(String(T0 + 2000))
  })

  it('counts anything but "off" as on, and ignores times it cannot read', async () => {
    const t = setup()
    t.values.set(DESKTOP_SETTING_KEY, 'yes please')
    await t.poller.poll('u1', 'c1')
    t.add(note(1), note(2, { created_at: 'not a time' }))
    await t.poller.poll('u1', 'c1')
    expect(t.sent.map((n) => n.id)).toEqual(['n1'])
  })

  it('stores no cursor when the list fails, and runs one poll at a time', async () => {
    const failing = setup({ failList: true })
    await failing.poller.poll('u1', 'c1')
    expect(failing.values.has(cursorKey('u1', 'c1'))).toBe(false)

    const t = setup()
    await Promise.all([t.poller.poll('u1', 'c1'), t.poller.poll('u1', 'c1')])
    expect(t.calls.listed).toBe(1)
  })

  it('asks the system for permission once per machine', async () => {
    const t = setup()
    await t.poller.askOnce()
    await t.poller.askOnce()
    expect(t.calls.requested).toBe(1)
    expect(t.values.get(DESKTOP_ASKED_KEY)).toBe('1')
  })
})
