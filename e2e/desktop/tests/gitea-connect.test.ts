// Connecting Gitea from the real shell: the sign-in opens in the system browser, and its quillbank:// link
// brings the running app back to the callback page, which finishes the connection.
import assert from 'node:assert/strict'
import { existsSync, readFileSync } from 'node:fs'
import { after, before, describe, test } from 'node:test'
import {
  QUILLBANK_BIN,
  launchApp,
  makeProfile,
  startDevserver,
  waitUntil,
  type App,
  type StartedDevserver,
} from '../lib/index.ts'
import { installSystemBrowser } from '../support/system-browser.ts'

const hash = (app: App) => app.browser.execute(() => decodeURIComponent(location.hash)) as Promise<string>
const pageText = (app: App) => app.browser.execute(() => document.body.innerText) as Promise<string>

/** The app on a fresh devserver, with the stand-in browser, signed in as a member without a Gitea connection. */
async function launchSignedIn(remember: boolean): Promise<{ server: StartedDevserver; app: App; browserLog: string }> {
  const server = await startDevserver()
  const profile = makeProfile()
  const browserLog = installSystemBrowser(profile)
  const app = await launchApp({
    server: server.url,
    profile,
    env: { QB_SHELL_BIN: QUILLBANK_BIN, QB_SYSTEM_BROWSER_LOG: browserLog },
  })
  await app.waitForPage()
  await app.browser.execute(() => void (location.hash = '#/login'))
  await waitUntil(() => app.browser.$('#login-username').isExisting(), 15_000, 'the sign-in form')
  await (await app.browser.$('#login-username')).setValue('rory')
  await (await app.browser.$('#login-password')).setValue('Demo-pass1')
  if (remember) await (await app.browser.$('input[type=checkbox]')).click()
  await (await app.browser.$('button[type=submit]')).click()
  await waitUntil(async () => !(await hash(app)).startsWith('#/login'), 20_000, 'leaving the sign-in page')
  return { server, app, browserLog }
}

const handedBack = (log: string) => existsSync(log) && readFileSync(log, 'utf8').includes('handed over')

describe('Gitea connection from the desktop app', () => {
  let server: StartedDevserver
  let app: App
  let browserLog = ''

  before(async () => {
    ;({ server, app, browserLog } = await launchSignedIn(false))
  })
  after(async () => {
    await app?.close()
    app?.profile.remove()
    await server?.stop()
  })

  test('"Connect Gitea" goes through the system browser and comes back connected', async () => {
    await app.browser.execute(() => void (location.hash = '#/settings/gitea'))
    await waitUntil(async () => (await pageText(app)).includes('Connect Gitea'), 20_000, 'the not-connected state')
    await app.screenshot('gitea-desktop-not-connected')
    await (await app.browser.$('button=Connect Gitea')).click()

    await waitUntil(() => handedBack(browserLog), 60_000, 'the system browser to hand the link back')
    const lines = readFileSync(browserLog, 'utf8')
    assert.match(lines, /^open http:\/\/127\.0\.0\.1:\d+\/fake-gitea\/login\/oauth\/authorize\?/m)
    assert.match(lines, /^link quillbank:\/\/settings\/gitea\/callback\?code=[0-9a-f]+&state=desktop\./m)

    await waitUntil(async () => (await hash(app)) === '#/settings/gitea', 30_000, 'the Gitea page after the exchange')
    await waitUntil(async () => (await pageText(app)).includes('Gitea account'), 15_000, 'the connected state')
    const text = await pageText(app)
    assert.match(text, /Status\s+Connected/)
    assert.match(text, /Gitea account\s+rory/)
    await app.screenshot('gitea-desktop-connected')
  })
})

describe('Gitea connection from the settings window of a remembered sign-in', () => {
  let server: StartedDevserver
  let app: App
  let browserLog = ''

  before(async () => {
    ;({ server, app, browserLog } = await launchSignedIn(true))
  })
  after(async () => {
    await app?.close()
    app?.profile.remove()
    await server?.stop()
  })

  test('the main window finishes the sign-in and the settings window shows the connection', async () => {
    await app.call('WindowService', 'OpenSettings', '/settings/gitea')
    const handles = await app.waitForWindows(2)
    const settings = handles.find((h) => h !== app.mainHandle)!
    await app.browser.switchToWindow(settings)
    await app.waitForPage()
    await waitUntil(
      async () => (await pageText(app)).includes('Connect Gitea'),
      20_000,
      'the not-connected state in the settings window',
    )
    await (await app.browser.$('button=Connect Gitea')).click()
    await waitUntil(() => handedBack(browserLog), 60_000, 'the system browser to hand the link back')

    // The main window took the link, finished the exchange and went Home, since the Gitea page lives in Settings.
    await app.browser.switchToWindow(app.mainHandle)
    await waitUntil(async () => (await hash(app)) === '#/', 30_000, 'the main window to leave the callback for Home')
    await app.browser.switchToWindow(settings)
    await waitUntil(async () => (await pageText(app)).includes('Gitea account'), 30_000, 'the connection in the settings window')
    assert.match(await pageText(app), /Gitea account\s+rory/)
    await app.screenshot('gitea-desktop-settings-window-connected')
  })
})
