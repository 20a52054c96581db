// The desktop sign-in: choosing the server on the connect page, signing in with "Remember me", still signed in
// after a restart; and the settings window, which has no hide button, no "Back to app", no polling, no banner.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { launchApp, makeProfile, startDevserver, waitUntil, type App, type StartedDevserver, type Profile } from '../lib/index.ts'

const hash = (app: App) => app.browser.execute(() => decodeURIComponent(location.hash)) as Promise<string>
const present = (app: App, selector: string) =>
  app.browser.execute((s: string) => !!document.querySelector(s), selector) as Promise<boolean>

/** Moves the page's router; first waits for its first navigation to finish, which a hash change would not interrupt. */
async function go(app: App, route: string) {
  await waitUntil(() => present(app, 'h1, [data-app-frame]'), 30_000, 'the first page')
  await app.browser.execute((r: string) => void (location.hash = `#${r}`), route)
}
const textOf = async (app: App, selector: string) => (await (await app.browser.$(selector)).getText()).trim()
async function waitFor(app: App, selector: string, what = selector) {
  await waitUntil(() => present(app, selector), 15_000, what)
}

/** The API calls this page made since it loaded. */
const apiCalls = (app: App) =>
  app.browser.execute(() =>
    performance
      .getEntriesByType('resource')
      .map((e) => new URL(e.name).pathname)
      .filter((p) => p.startsWith('/api/v1/')),
  ) as Promise<string[]>

describe('desktop sign-in', () => {
  let server: StartedDevserver
  let profile: Profile
  let app: App | undefined

  before(async () => {
    server = await startDevserver()
    profile = makeProfile('qb-e2e-auth-')
  })
  after(async () => {
    await app?.close()
    await server?.stop()
    profile?.remove()
  })

  test('a fresh app asks for the server, then for the sign-in', async () => {
    app = await launchApp({ profile })
    await app.waitForPage()
    await waitUntil(async () => (await hash(app!)) === '#/connect', 15_000, 'the connect page')
    assert.equal(await textOf(app, 'h1'), 'Connect to your Quillbank server')
    assert.equal(await app.browser.getTitle(), 'Connect to your server · Quillbank')
    const address = await app.browser.$('#connect-address')
    assert.equal(await address.getValue(), '')
    const connect = await app.browser.$('button[type=submit]')

    await connect.click()
    await waitFor(app, '[role=alert]')
    assert.equal(await textOf(app, '[role=alert]'), 'Enter the server address.')

    // The shell refuses an address that answers nothing; its message shows as it comes.
    await address.setValue('http://127.0.0.1:9')
    await connect.click()
    await waitUntil(
      async () => (await textOf(app!, '[role=alert]')) !== 'Enter the server address.',
      30_000,
      "the shell's answer",
    )
    assert.ok((await textOf(app, '[role=alert]')).length > 0)
    assert.equal(await connect.isEnabled(), true)
    await app.screenshot('auth-connect-refused')

    await address.setValue(server.url)
    await connect.click()
    // The page starts afresh at "/" on the chosen server (which asks for the sign-in once Home needs one).
    await waitUntil(async () => /^#\/(login)?(\?|$)/.test(await hash(app!).catch(() => '')), 30_000, 'the page to restart at /')
    await app.waitForPage()
    assert.equal(profile.readServer()?.replace(/\/+$/, ''), server.url)
    assert.equal(
      await app.browser.execute(() => (window as unknown as { __QUILLBANK_SERVER__?: string }).__QUILLBANK_SERVER__),
      server.url,
    )
    if ((await hash(app)) === '#/') await go(app, '/login')
  })

  test('signing in with "Remember me" survives a restart', async () => {
    await waitFor(app!, '#login-username', 'the sign-in form')
    await (await app!.browser.$('#login-username')).setValue('olivia')
    await (await app!.browser.$('#login-password')).setValue('Demo-pass1')
    await (await app!.browser.$('input[type=checkbox]')).click()
    await (await app!.browser.$('button[type=submit]')).click()
    await waitUntil(async () => !(await hash(app!)).startsWith('#/login'), 20_000, 'leaving the sign-in page')
    // A remembered sign-in lives in the keychain, not in the page's storage.
    await waitUntil(
      async () => (await app!.browser.execute(() => localStorage.getItem('qx:refresh_token'))) === null,
      10_000,
      'the tokens to leave local storage',
    )
    await go(app!, '/notifications')
    await waitFor(app!, 'button[aria-label="Account menu"]', 'the app frame')
    await app!.screenshot('auth-signed-in')
    await app!.close()

    app = await launchApp({ profile })
    await app.waitForPage()
    await go(app, '/notifications')
    await waitFor(app, 'button[aria-label="Account menu"]', 'the app frame after the restart')
    assert.equal(await hash(app), '#/notifications')
    const account = await app.browser.execute(
      () => document.querySelector('button[aria-label="Account menu"]')?.textContent ?? '',
    )
    assert.match(account as string, /Olivia Hart/)
  })

  test('settings open in their own window without the main window’s controls and pollers', async () => {
    const main = app!
    await waitUntil(
      async () => (await apiCalls(main)).includes('/api/v1/notifications/unread-count'),
      15_000,
      'the main window to poll',
    )
    await go(main, '/settings/notifications')
    const handles = await main.waitForWindows(2)
    // The main window stays where it was (it steps back once the settings window has the route).
    await waitUntil(async () => (await hash(main)) === '#/notifications', 10_000, 'the main window to step back')
    assert.equal(await hash(main), '#/notifications')
    await main.switchToWindow((u) => u.includes('window=settings'))
    await main.waitForPage()
    await waitFor(main, 'nav[aria-label="Settings sections"]', 'the settings sections')
    assert.equal(await present(main, '[data-sidebar-toggle]'), false, 'a hide button')
    const links = (await main.browser.execute(() =>
      [...document.querySelectorAll('a')].map((a) => a.textContent?.trim()),
    )) as string[]
    assert.ok(!links.includes('Back to app'), 'a "Back to app" link')
    assert.ok(links.includes('Notifications'))
    assert.equal(await present(main, '[data-update-banner]'), false, 'an update banner')
    await main.settle()
    const calls = await apiCalls(main)
    // The page itself may list projects; the frame's own pollers are the incidents, the unread count and the
    // sidebar's favourites.
    for (const polled of ['/api/v1/incidents', '/api/v1/notifications/unread-count', '/api/v1/projects/favorites']) {
      assert.ok(!calls.includes(polled), `the settings window called ${polled}`)
    }
    await main.screenshot('auth-settings-window')
    await main.browser.closeWindow()
    await main.browser.switchToWindow(handles.find((h) => h === main.mainHandle)!)
  })
})
