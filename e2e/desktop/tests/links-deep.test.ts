// quillbank:// links: handed to a second launch they reach the running instance; at start-up the
// last one waits for the page; anything outside the allowed pages is dropped without a trace.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { launchApp, runShell, startDevserver, waitUntil, type App, type StartedDevserver } from '../lib/index.ts'

// Every quillbank:navigate the page hears, in order.
async function recordNavigation(app: App): Promise<void> {
  await app.browser.execute(() => {
    const w = window as unknown as { __nav: unknown[]; quillbank: { on(e: string, cb: (d: unknown) => void): void } }
    w.__nav = []
    w.quillbank.on('quillbank:navigate', (d) => w.__nav.push(d))
  })
}
const forget = (app: App) => app.browser.execute(() => void ((window as unknown as { __nav: unknown[] }).__nav.length = 0))
const heard = (app: App) => app.browser.execute(() => (window as unknown as { __nav: unknown[] }).__nav)
const hasFocus = (app: App) => app.browser.execute(() => document.hasFocus())
const hash = (app: App) => app.browser.execute(() => decodeURIComponent(location.hash))

function secondLaunch(url: string): void {
  const r = runShell([url])
  assert.equal(r.status, 0, `second launch with ${url}: ${r.stderr}`)
}

describe('deep links', () => {
  let server: StartedDevserver

  before(async () => {
    server = await startDevserver()
  })
  after(async () => {
    await server?.stop()
  })

  describe('while the app runs', () => {
    let app: App
    before(async () => {
      app = await launchApp({ server: server.url })
      await app.waitForPage()
      await recordNavigation(app)
    })
    after(async () => {
      await app?.close()
    })

    test('a link given to a second launch navigates the running page and stays pending', async () => {
      // The settings window takes the focus, so a link has something to change.
      await app.call('WindowService', 'OpenSettings', '/settings/profile')
      const handles = await app.waitForWindows(2)
      await waitUntil(async () => !(await hasFocus(app)), 10_000, 'the main window to lose the focus')

      // Dropped silently, without even raising the window: not an allowed page, a ".." segment, another scheme.
      secondLaunch('quillbank://settings/profile')
      secondLaunch('quillbank://projects/../settings')
      secondLaunch('https://elsewhere.example/invite')
      await app.settle()
      assert.equal(await hasFocus(app), false, 'a dropped link raised the main window')

      secondLaunch('QUILLBANK:///invite/?token=abc#x')
      await waitUntil(async () => (await heard(app)).length > 0, 10_000, 'a navigate event')
      assert.deepEqual(await heard(app), ['/invite?token=abc#x'])
      await waitUntil(() => hasFocus(app), 10_000, 'the main window to take the focus')
      await app.browser.switchToWindow(handles.find((h) => h !== app.mainHandle)!)
      await app.browser.closeWindow()
      await app.browser.switchToWindow(app.mainHandle)
      assert.equal(await app.call('LinkService', 'TakePending'), '/invite?token=abc#x')
      assert.equal(await app.call('LinkService', 'TakePending'), '')
      // The web client followed it to the invitation page.
      await waitUntil(async () => (await hash(app)).startsWith('#/invite'), 10_000, 'the invite page')
      assert.match(await hash(app), /^#\/invite\?token=abc/)
      assert.equal((await app.browser.getWindowHandles()).length, 1)
      await app.screenshot('links-invite-from-second-launch')
    })

    test('only the last of two links is pending', async () => {
      await forget(app)
      secondLaunch('quillbank://incidents/4')
      secondLaunch('quillbank://projects/12/board')
      await waitUntil(async () => (await heard(app)).length >= 2, 10_000, 'two navigate events')
      assert.deepEqual(await heard(app), ['/incidents/4', '/projects/12/board'])
      assert.equal(await app.call('LinkService', 'TakePending'), '/projects/12/board')
      // The router went there (or, signed out, to the sign-in page that comes back to it).
      await waitUntil(async () => (await hash(app)).includes('/projects/12/board'), 10_000, 'the project board route')
    })
  })

  test('links that start the app wait for the page, which takes the last one', async () => {
    const app = await launchApp({
      server: server.url,
      args: ['quillbank://invite?token=first', 'quillbank://nowhere', 'quillbank://reset-password?token=second'],
    })
    try {
      await app.waitForPage()
      await waitUntil(async () => (await hash(app)).startsWith('#/reset-password'), 10_000, 'the reset page')
      assert.equal(await hash(app), '#/reset-password?token=second')
      // The page took it at boot.
      assert.equal(await app.call('LinkService', 'TakePending'), '')
    } finally {
      await app.close()
    }
  })
})
