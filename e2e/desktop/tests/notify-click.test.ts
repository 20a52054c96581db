// Desktop notifications through a notification server on the session bus (a fake one that can click):
// the page sends, the click brings the main window forward and navigates the page to the link.
import assert from 'node:assert/strict'
import { spawn, type ChildProcess } from 'node:child_process'
import { existsSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { createInterface } from 'node:readline'
import { after, before, describe, test } from 'node:test'
import { QUILLBANK_BIN, launchApp, stopGroup, waitUntil, type App } from '../lib/index.ts'

interface Shown {
  id: number
  replaces: number
  app: string
  icon: string
  title: string
  body: string
  actions: string[]
  hints: Record<string, string>
}

// The fake server is built beside the shell (tests/fake_notifications_main.cpp).
const FAKE = join(dirname(QUILLBANK_BIN), 'fake-notifications')

class FakeNotifications {
  shown: Shown[] = []
  private constructor(private child: ChildProcess) {}

  static async start(): Promise<FakeNotifications> {
    assert.ok(existsSync(FAKE), `${FAKE} is missing: build the fake-notifications target`)
    const child = spawn(FAKE, [], { detached: true, stdio: ['pipe', 'pipe', 'inherit'] })
    const fake = new FakeNotifications(child)
    const lines = createInterface({ input: child.stdout! })
    const ready = new Promise<void>((resolve, reject) => {
      child.once('exit', (code) => reject(new Error(`fake-notifications ended with status ${code}`)))
      lines.on('line', (line) => {
        if (line === 'ready') resolve()
        else fake.shown.push(JSON.parse(line) as Shown)
      })
    })
    await ready
    return fake
  }
  click(id: number, action = 'default'): void {
    this.child.stdin!.write(`click ${id} ${action}\n`)
  }
  async waitForShown(n: number): Promise<Shown> {
    await waitUntil(() => this.shown.length >= n, 10_000, `${n} notifications shown`)
    return this.shown[n - 1]
  }
  async stop(): Promise<void> {
    this.child.stdin!.end()
    await stopGroup(this.child)
  }
}

async function recordNavigation(app: App): Promise<void> {
  await app.browser.execute(() => {
    const w = window as unknown as { __nav: unknown[]; quillbank: { on(e: string, cb: (d: unknown) => void): void } }
    w.__nav = []
    w.quillbank.on('quillbank:navigate', (d) => w.__nav.push(d))
  })
}
const heard = (app: App) => app.browser.execute(() => (window as unknown as { __nav: unknown[] }).__nav)
const hasFocus = (app: App) => app.browser.execute(() => document.hasFocus())

describe('desktop notifications', () => {
  let fake: FakeNotifications
  let app: App

  before(async () => {
    fake = await FakeNotifications.start()
    app = await launchApp()
    await app.waitForPage()
    await recordNavigation(app)
  })
  after(async () => {
    await app?.close()
    await fake?.stop()
  })

  test('the page may send once a notification server answers', async () => {
    assert.equal(await app.call('Notifications', 'CheckAuthorization'), true)
    assert.equal(await app.call('Notifications', 'RequestAuthorization'), true)
  })

  test('a click focuses the main window and navigates to the link; one without a link only focuses', async () => {
    await app.call('Notifications', 'SendNotification', {
      id: '41',
      title: 'Review requested',
      body: 'Fix the login form',
      data: { link: '/projects/12' },
    })
    const withLink = await fake.waitForShown(1)
    assert.equal(withLink.app, 'Quillbank')
    assert.equal(withLink.title, 'Review requested')
    assert.equal(withLink.body, 'Fix the login form')
    assert.deepEqual(withLink.actions.slice(0, 1), ['default'])
    await app.call('Notifications', 'SendNotification', { id: 'more-1', title: 'Quillbank', body: '2 more notifications' })
    const withoutLink = await fake.waitForShown(2)

    // The settings window takes the focus, so the click has something to change.
    await app.call('WindowService', 'OpenSettings', '/settings/profile')
    const handles = await app.waitForWindows(2)
    await waitUntil(async () => !(await hasFocus(app)), 10_000, 'the main window to lose the focus')

    fake.click(withoutLink.id)
    await waitUntil(() => hasFocus(app), 10_000, 'the main window to take the focus')
    assert.deepEqual(await heard(app), [])

    await app.browser.switchToWindow(handles.find((h) => h !== app.mainHandle)!)
    await app.browser.closeWindow()
    await app.browser.switchToWindow(app.mainHandle)
    fake.click(withLink.id)
    await waitUntil(async () => (await heard(app)).length > 0, 10_000, 'a navigate event')
    assert.deepEqual(await heard(app), ['/projects/12'])
    // Clicks are not kept for the next page start.
    assert.equal(await app.call('LinkService', 'TakePending'), '')
  })

  test('a link from a notification reaches the page unfiltered', async () => {
    // Not a page that quillbank:// links may open: notification links are the page's own.
    await app.call('Notifications', 'SendNotification', { id: '42', title: 'Mentioned', data: { link: '/notifications?x=1' } })
    const shown = await fake.waitForShown(3)
    fake.click(shown.id)
    await waitUntil(async () => (await heard(app)).length > 1, 10_000, 'a navigate event')
    assert.deepEqual((await heard(app)).slice(1), ['/notifications?x=1'])
  })
})
