// The web client's start inside the shell and the events between its two windows: no server chosen leads to the
// connect page; tokens an older build kept in local storage move to the keychain; a window ignores the app events
// it sent itself; signing out in the main window closes the settings window.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import {
  launchApp,
  makeProfile,
  nativeWindows,
  startDevserver,
  waitUntil,
  type App,
  type StartedDevserver,
  type Profile,
} from '../lib/index.ts'

const ACCESS = 'qx:access_token'
const REFRESH = 'qx:refresh_token'

const hash = (app: App) => app.browser.execute(() => decodeURIComponent(location.hash)) as Promise<string>
const present = (app: App, selector: string) =>
  app.browser.execute((s: string) => !!document.querySelector(s), selector) as Promise<boolean>
const textOf = async (app: App, selector: string) => (await (await app.browser.$(selector)).getText()).trim()
const localTokens = (app: App) =>
  app.browser.execute((a: string, r: string) => [localStorage.getItem(a), localStorage.getItem(r)], ACCESS, REFRESH) as Promise<
    (string | null)[]
  >

async function waitFor(app: App, selector: string, what = selector, timeoutMs = 15_000) {
  await waitUntil(() => present(app, selector), timeoutMs, what)
}
async function waitForHash(app: App, expected: string, what = expected) {
  await waitUntil(async () => (await hash(app).catch(() => '')) === expected, 15_000, what)
}

/** What the keychain holds for the current server, as the page reads it. */
async function keychain(app: App): Promise<Record<string, unknown> | ''> {
  const text = await app.call<string>('TokenService', 'Load')
  return text === '' ? '' : (JSON.parse(text) as Record<string, unknown>)
}

interface Session {
  access_token: string
  refresh_token: string
}
async function signInOnServer(server: StartedDevserver): Promise<Session> {
  const res = await fetch(`${server.url}/api/v1/auth/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ username: 'olivia', password: 'Demo-pass1' }),
  })
  assert.equal(res.status, 200)
  const { data } = (await res.json()) as { data: Session }
  return { access_token: data.access_token, refresh_token: data.refresh_token }
}
/** Whether the server still honours a refresh token (a sign-out revokes it). */
async function refreshWorks(server: StartedDevserver, refreshToken: string): Promise<boolean> {
  const res = await fetch(`${server.url}/api/v1/auth/refresh`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ refresh_token: refreshToken }),
  })
  return res.ok
}

/** Moves the page's router once its first page is on screen. */
async function go(app: App, route: string) {
  await waitUntil(() => present(app, 'h1, [data-app-frame]'), 30_000, 'the first page')
  await app.browser.execute((r: string) => void (location.hash = `#${r}`), route)
}
async function waitSignedIn(app: App, what: string) {
  await waitFor(app, 'button[aria-label="Account menu"]', what, 20_000)
  const account = await app.browser.execute(() => document.querySelector('button[aria-label="Account menu"]')?.textContent ?? '')
  assert.match(account as string, /Olivia Hart/)
}

describe('desktop start and the two windows', () => {
  let server: StartedDevserver
  let profile: Profile
  let app: App | undefined
  let legacy: Session
  let settings = ''

  before(async () => {
    server = await startDevserver()
    profile = makeProfile('qb-e2e-core-')
  })
  after(async () => {
    await app?.close()
    await server?.stop()
    profile?.remove()
  })

  test('with an empty server global every route leads to the connect page', async () => {
    app = await launchApp({ profile })
    await app.waitForPage()
    assert.equal(
      await app.browser.execute(() => (window as unknown as { __QUILLBANK_SERVER__?: unknown }).__QUILLBANK_SERVER__),
      '',
    )
    await waitForHash(app, '#/connect', 'the connect page')
    assert.equal(await textOf(app, 'h1'), 'Connect to your Quillbank server')

    // Every hash the page went to, so a route that never left the connect page cannot pass.
    await app.browser.execute(() => {
      const w = window as unknown as { visited: string[] }
      w.visited = []
      addEventListener('hashchange', (e) => w.visited.push(decodeURIComponent(new URL(e.newURL).hash)))
    })
    for (const route of ['/login', '/notifications', '/settings/notifications', '/projects/12?tab=board', '/no/such/page']) {
      await app.browser.execute((r: string) => void (location.hash = `#${r}`), route)
      await waitUntil(
        async () =>
          ((await app!.browser.execute(() => (window as unknown as { visited: string[] }).visited)) as string[]).includes(
            `#${route}`,
          ),
        10_000,
        `the page to go to ${route}`,
      )
      await waitForHash(app, '#/connect', `${route} to lead to the connect page`)
      assert.equal(await textOf(app, 'h1'), 'Connect to your Quillbank server', route)
    }
    assert.equal((await app.browser.getWindowHandles()).length, 1, 'a settings route opened a window without a server')

    // A fresh page start at a deep route goes there too (the query only makes it a new document).
    await app.browser.execute(() => location.replace('qbapp://app/?start=deep#/notifications'))
    await waitUntil(
      async () => (await app!.browser.execute(() => location.search).catch(() => '')) === '?start=deep',
      15_000,
      'the new page',
    )
    await app.waitForPage()
    await waitForHash(app, '#/connect', 'the reloaded page to lead to the connect page')
    await app.screenshot('core-connect-without-server')
  })

  test('tokens an older build left in local storage move into the keychain on the first start', async () => {
    // What an older build leaves behind: a chosen server, the sign-in in local storage, and a keychain item
    // from an even earlier sign-in.
    legacy = await signInOnServer(server)
    profile.writeServer(server.url)
    await app!.call('TokenService', 'Save', JSON.stringify({ access_token: 'earlier-access', refresh_token: 'earlier-refresh' }))
    assert.deepEqual(await keychain(app!), { access_token: 'earlier-access', refresh_token: 'earlier-refresh' })
    await app!.browser.execute(
      (a: string, r: string, s: Session) => {
        localStorage.setItem(a, JSON.stringify(s.access_token))
        localStorage.setItem(r, JSON.stringify(s.refresh_token))
      },
      ACCESS,
      REFRESH,
      legacy,
    )
    await app!.close()

    app = await launchApp({ profile })
    await app.waitForPage()
    await waitUntil(async () => (await localTokens(app!)).every((v) => v === null), 15_000, 'the tokens to leave local storage')
    // The local pair wins over the earlier keychain item.
    assert.deepEqual(await keychain(app), legacy)
    await go(app, '/notifications')
    await waitSignedIn(app, 'the app frame with the moved sign-in')
    assert.equal(await hash(app), '#/notifications')
    assert.deepEqual(await localTokens(app), [null, null])
    await app.screenshot('core-legacy-tokens-signed-in')
  })

  test('a window ignores the app events it sent itself; the other window acts on them', async () => {
    const main = app!
    // The settings window opens for a remembered sign-in.
    await go(main, '/settings/notifications')
    const handles = await main.waitForWindows(2)
    settings = handles.find((h) => h !== main.mainHandle)!
    // The main window's address returns to where it was once its router has cancelled the settings target.
    await waitForHash(main, '#/notifications', 'the main window back on its page')
    await main.browser.switchToWindow(settings)
    await main.waitForPage()
    await waitFor(main, 'nav[aria-label="Settings sections"]', 'the settings sections')

    // A route outside settings goes to the main window as `navigate`; the event names its sender.
    await main.browser.execute(() => {
      const w = window as unknown as { sent: unknown[]; quillbank: { on(n: string, cb: (d: unknown) => void): () => void } }
      w.sent = []
      w.quillbank.on('quillbank:app:navigate', (d) => w.sent.push(d))
      location.hash = '#/work'
    })
    let sent: { from?: unknown; data?: unknown }[] = []
    await waitUntil(
      async () =>
        (sent = (await main.browser.execute(() => (window as unknown as { sent: typeof sent }).sent)) as typeof sent).length > 0,
      10_000,
      'the settings window to send navigate',
    )
    assert.equal(sent[0].data, '/work')
    const settingsId = sent[0].from
    assert.equal(typeof settingsId, 'string')
    assert.ok((settingsId as string).length > 0)
    await waitUntil(async () => (await hash(main)).startsWith('#/settings/notifications'), 10_000, 'the settings window to stay')
    await main.browser.switchToWindow(main.mainHandle)
    await waitForHash(main, '#/work', 'the main window to follow navigate')

    // `signed-out` from the settings window's own id: the main window signs out locally, the settings window
    // (which closes on another window's sign-out) stays.
    await main.browser.switchToWindow(settings)
    await main.browser.execute((id: string) => {
      const q = (window as unknown as { quillbank: { emit(n: string, d: unknown): void } }).quillbank
      q.emit('quillbank:app:signed-out', { from: id })
    }, settingsId as string)
    await main.browser.switchToWindow(main.mainHandle)
    await waitForHash(main, '#/login', 'the main window to sign out')
    await waitUntil(async () => (await keychain(main)) === '', 10_000, 'the keychain item to go')
    // Signed out without telling the server: the session still refreshes.
    assert.equal(await refreshWorks(server, legacy.refresh_token), true)
    await main.screenshot('core-main-signed-out-by-event')

    // Events reach a window in order, so once a later one arrived in the settings window the sign-out did too.
    const closedMessage = 'the settings window closed on its own sign-out event'
    assert.ok((await main.browser.getWindowHandles()).includes(settings), closedMessage)
    await main.browser.switchToWindow(settings)
    await main.browser.executeAsync((done: () => void) => {
      const q = (
        window as unknown as { quillbank: { on(n: string, cb: () => void): () => void; emit(n: string, d: unknown): void } }
      ).quillbank
      q.on('quillbank:app:core-probe', () => done())
      q.emit('quillbank:app:core-probe', null)
    })
    await main.settle()
    assert.equal((await main.browser.getWindowHandles()).length, 2, closedMessage)
    assert.equal(await present(main, 'nav[aria-label="Settings sections"]'), true)
    assert.deepEqual(
      nativeWindows()
        .map((w) => w.title)
        .sort(),
      ['Quillbank', 'Settings'],
    )
    await main.screenshot('core-settings-kept-own-event')
    await main.screenshotScreen('core-screen-after-own-event')
  })

  test('signing out in the main window closes the open settings window', async () => {
    const main = app!
    await main.browser.switchToWindow(main.mainHandle)
    await waitFor(main, '#login-username', 'the sign-in form')
    await (await main.browser.$('#login-username')).setValue('olivia')
    await (await main.browser.$('#login-password')).setValue('Demo-pass1')
    await (await main.browser.$('input[type=checkbox]')).click()
    await (await main.browser.$('button[type=submit]')).click()
    await waitUntil(async () => !(await hash(main)).startsWith('#/login'), 20_000, 'leaving the sign-in page')
    let refreshToken = ''
    await waitUntil(
      async () => {
        const stored = await keychain(main)
        refreshToken = stored === '' ? '' : String(stored.refresh_token ?? '')
        return refreshToken !== ''
      },
      10_000,
      'the new sign-in in the keychain',
    )
    await go(main, '/notifications')
    await waitSignedIn(main, 'the app frame')
    assert.deepEqual(await main.browser.getWindowHandles().then((h) => h.sort()), [main.mainHandle, settings].sort())

    await (await main.browser.$('button[aria-label="Account menu"]')).click()
    const signOut = await main.browser.$('//*[@role="menuitem"][normalize-space(.)="Sign out"]')
    await signOut.waitForDisplayed({ timeout: 5000 })
    await main.screenshot('core-account-menu')
    await signOut.click()

    await main.waitForWindows(1)
    assert.deepEqual(await main.browser.getWindowHandles(), [main.mainHandle])
    assert.deepEqual(
      nativeWindows().map((w) => w.title),
      ['Quillbank'],
    )
    await waitForHash(main, '#/login', 'the main window to show the sign-in')
    await waitUntil(async () => (await keychain(main)) === '', 10_000, 'the keychain item to go')
    assert.equal(await refreshWorks(server, refreshToken), false, 'the server session outlived the sign-out')
    await waitFor(main, '#login-username', 'the sign-in form')
    await main.screenshot('core-signed-out-settings-closed')
    await main.screenshotScreen('core-screen-after-sign-out')
    assert.equal(main.exited(), false)
  })
})
