// The inbox's desktop notifications in the real shell: the page polls the devserver, new notifications reach
// the notification server on the session bus (a fake one that records and clicks), and a click navigates
// the main window to the notification's link.
import assert from 'node:assert/strict'
import { spawn, type ChildProcess } from 'node:child_process'
import { existsSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { createInterface } from 'node:readline'
import { after, before, describe, test } from 'node:test'
import { QUILLBANK_BIN, launchApp, startDevserver, stopGroup, waitUntil, type App, type StartedDevserver } from '../lib/index.ts'

interface Shown {
  id: number
  title: string
  body: string
}

// Built beside the shell (apps/desktop/tests/fake_notifications_main.cpp).
const FAKE = join(dirname(QUILLBANK_BIN), 'fake-notifications')

async function startFakeNotifications() {
  assert.ok(existsSync(FAKE), `${FAKE} is missing: build the fake-notifications target`)
  const child: ChildProcess = spawn(FAKE, [], { detached: true, stdio: ['pipe', 'pipe', 'inherit'] })
  const shown: Shown[] = []
  await new Promise<void>((resolve, reject) => {
    child.once('exit', (code) => reject(new Error(`fake-notifications ended with status ${code}`)))
    createInterface({ input: child.stdout! }).on('line', (line) => {
      if (line === 'ready') resolve()
      else shown.push(JSON.parse(line) as Shown)
    })
  })
  return {
    shown,
    click: (id: number) => child.stdin!.write(`click ${id} default\n`),
    stop: async () => {
      child.stdin!.end()
      await stopGroup(child)
    },
  }
}

const hash = (app: App) => app.browser.execute(() => decodeURIComponent(location.hash)) as Promise<string>
const present = (app: App, selector: string) =>
  app.browser.execute((s: string) => !!document.querySelector(s), selector) as Promise<boolean>
const cursors = (app: App) =>
  app.browser.execute(() => Object.keys(localStorage).filter((k) => k.startsWith('quillbank:notif-cursor:'))) as Promise<string[]>

describe('desktop notifications from the inbox', () => {
  let fake: Awaited<ReturnType<typeof startFakeNotifications>>
  let server: StartedDevserver
  let app: App

  before(async () => {
    ;[fake, server] = await Promise.all([startFakeNotifications(), startDevserver()])
    app = await launchApp({ server: server.url })
    await app.waitForPage()
  })
  after(async () => {
    await app?.close()
    await server?.stop()
    await fake?.stop()
  })

  /** How often the desktop poller asked the server. */
  async function polls(): Promise<number> {
    const res = await fetch(`${server.url}/__dev/requests?path=/api/v1/notifications&method=GET`)
    const list = ((await res.json()) as { data: { query: string }[] }).data
    return list.filter((r) => r.query.includes('push_scope=1')).length
  }

  /** A page start polls at once; the minute-long timer is not waited for. */
  async function restartPage() {
    await app.browser.execute(() => {
      location.hash = '#/notifications'
      location.reload()
    })
    await waitUntil(() => present(app, '[data-notification-bell], [data-nav="inbox"]'), 20_000, 'the frame after a reload')
  }

  test('the first poll after signing in shows nothing of what was already unread', async () => {
    await app.browser.execute(() => void (location.hash = '#/login'))
    await waitUntil(() => present(app, '#login-username'), 15_000, 'the sign-in form')
    await (await app.browser.$('#login-username')).setValue('olivia')
    await (await app.browser.$('#login-password')).setValue('Demo-pass1')
    await (await app.browser.$('button[type=submit]')).click()
    await waitUntil(async () => !(await hash(app)).startsWith('#/login'), 20_000, 'leaving the sign-in page')
    // The frame (and its pollers) is around every signed-in page; the inbox is one of them.
    await app.browser.execute(() => void (location.hash = '#/notifications'))
    await waitUntil(async () => (await cursors(app)).length === 1, 20_000, 'the first poll to store its cursor')
    // The system was asked once for this machine.
    assert.equal(await app.browser.execute(() => localStorage.getItem('quillbank:desktop-notifications-asked')), '1')
    await restartPage()
    await waitUntil(async () => (await polls()) >= 2, 15_000, 'the poll of the new page')
    assert.deepEqual(fake.shown, [])
  })

  test('a notification added on the server appears on the desktop, and its click opens its link', async () => {
    await server.dev.addNotification({
      user: 'olivia',
      title: 'Desk check',
      body: 'Added on the devserver',
      link: '/settings/notifications',
    })
    await restartPage()
    await waitUntil(() => fake.shown.length === 1, 15_000, 'the desktop notification')
    assert.deepEqual(
      { title: fake.shown[0].title, body: fake.shown[0].body },
      { title: 'Desk check', body: 'Added on the devserver' },
    )

    fake.click(fake.shown[0].id)
    await waitUntil(async () => (await hash(app)) === '#/settings/notifications', 15_000, 'the main window to open the link')
    await waitUntil(() => present(app, '#desktop-notifications-switch'), 15_000, 'the desktop panel')
    await app.screenshot('inbox-desktop-settings')
  })

  test('seven at once give the newest five and one that counts the rest', async () => {
    await server.dev.addNotification({ user: 'olivia', title: 'Batch', count: 7, link: '/notifications' })
    await restartPage()
    await waitUntil(() => fake.shown.length === 7, 15_000, 'six more desktop notifications')
    assert.deepEqual(
      fake.shown.slice(1).map((n) => [n.title, n.body]),
      [
        ['Batch 3', ''],
        ['Batch 4', ''],
        ['Batch 5', ''],
        ['Batch 6', ''],
        ['Batch 7', ''],
        ['Quillbank', '2 more notifications'],
      ],
    )
  })
})
