// The settings window in the real shell: the shortcut and the menu open it on the profile page, and its About
// page names the build with the live UI's source and answers a manual update check.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import {
  DEMO_PASSWORD,
  hashOf,
  launchApp,
  signInWithForm,
  startDevserver,
  waitUntil,
  type App,
  type StartedDevserver,
} from '../lib/index.ts'
import { shellVersionOf, shownVersion } from '../../../apps/web/src/features/settings/version.ts'

const hash = hashOf
const text = (app: App, selector: string) =>
  app.browser.execute((s: string) => document.querySelector(s)?.textContent?.trim() ?? null, selector) as Promise<string | null>
const heading = (app: App) => text(app, 'h1[data-page-heading]')

describe('settings window', () => {
  let server: StartedDevserver
  let app: App
  let settingsHandle = ''

  before(async () => {
    server = await startDevserver()
    app = await launchApp({ server: server.url })
    await app.waitForPage()
    // A remembered sign-in: the settings window reads it from the keychain.
    await signInWithForm(app, 'olivia', DEMO_PASSWORD, { remember: true })
  })
  after(async () => {
    await app?.close()
    await server?.stop()
  })

  async function openedSettings(): Promise<void> {
    const handles = await app.waitForWindows(2)
    settingsHandle = handles.find((h) => h !== app.mainHandle)!
    await app.browser.switchToWindow(settingsHandle)
    await app.waitForPage()
    await waitUntil(async () => (await heading(app)) === 'Profile', 20_000, 'the profile page in the settings window')
    assert.equal(await hash(app), '#/settings/profile')
  }

  test('Ctrl+, in the main window opens the settings window on the profile page', async () => {
    await app.browser.switchToWindow(app.mainHandle)
    await app.browser.keys(['Control', ','])
    await openedSettings()
    // The settings window has no way back to the app and no sidebar toggle.
    assert.equal(
      await app.browser.execute(() => [...document.querySelectorAll('a')].some((a) => a.textContent?.trim() === 'Back to app')),
      false,
    )
    await app.settle()
    await app.screenshotScreen('settings-window-profile')
    await app.browser.closeWindow()
    await app.waitForWindows(1)
  })

  test('the "Settings…" menu item opens it on the profile page too', async () => {
    await app.browser.switchToWindow(app.mainHandle)
    app.activateAction('settings')
    await openedSettings()
  })

  test('About shows the version with the live UI source and answers "Check for updates"', async () => {
    await app.browser.switchToWindow(settingsHandle)
    await (await app.browser.$('a[href="#/settings/about"]')).click()
    await waitUntil(async () => (await heading(app)) === 'About', 15_000, 'the About page')

    const status = await app.call<{ source: string; shellVersion: string }>('LiveUIService', 'Status')
    const updaterVersion = await app.call<string>('UpdateService', 'Version')
    const appVersion = (await app.browser.execute(
      async () => (await (await fetch('/ui-manifest.json')).json()).version,
    )) as string
    const expected = `v${shownVersion(appVersion, shellVersionOf(updaterVersion, status.shellVersion), true)} · ${status.source}`
    await waitUntil(async () => (await text(app, '[data-about-version]')) === expected, 10_000, `the version line "${expected}"`)
    assert.equal(await text(app, '[data-about-server]'), new URL(server.url).host)
    assert.ok(
      await app.browser.execute(() =>
        [...document.querySelectorAll('button')].some((b) => b.textContent?.trim() === 'Change server'),
      ),
    )

    // What the shell itself answers decides what the page must say.
    const answer = await app.call<{ found: boolean }>('UpdateService', 'CheckForUpdates').then(
      (info) => (info.found ? null : 'up-to-date'),
      (e: Error) => e.message,
    )
    const check = await app.browser.$('button=Check for updates')
    await check.click()
    if (answer === 'up-to-date') {
      const said = () =>
        app.browser.execute(() => document.body.innerText.includes('You are on the latest version.')) as Promise<boolean>
      await waitUntil(said, 15_000, 'the up-to-date answer')
    } else {
      assert.ok(answer, 'a dev build has no release to find')
      await waitUntil(async () => (await text(app, '[data-check-error]')) !== null, 15_000, 'the check error')
      assert.match(answer, /updates are turned off in this build/)
      assert.equal(await text(app, '[data-check-error]'), answer)
    }
    await app.settle()
    await app.screenshot('settings-window-about')
    await app.screenshotScreen('settings-window-about-screen')
  })

  test('"Change server" and connecting to another server closes the settings window with the old session', async () => {
    const other = await startDevserver()
    try {
      await app.browser.switchToWindow(settingsHandle)
      await (await app.browser.$('button=Change server')).click()
      // The connect page opens in the main window.
      await app.browser.switchToWindow(app.mainHandle)
      await waitUntil(async () => (await hash(app)) === '#/connect', 15_000, 'the connect page in the main window')
      const address = await app.browser.$('#connect-address')
      await address.setValue(other.url)
      await (await app.browser.$('button[type=submit]')).click()
      await app.waitForWindows(1, 30_000)
      await app.browser.switchToWindow(app.mainHandle)
      await waitUntil(
        async () =>
          (await app.browser
            .execute(() => (window as unknown as { __QUILLBANK_SERVER__?: string }).__QUILLBANK_SERVER__)
            .catch(() => '')) === other.url,
        30_000,
        'the main window on the new server',
      )
      await app.settle()
      await app.screenshot('settings-window-after-server-switch')
    } finally {
      await other.stop()
    }
  })
})
