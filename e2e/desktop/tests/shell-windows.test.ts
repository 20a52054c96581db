// The main window, the one settings window, and the app ending with its main window.
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { describe, test } from 'node:test'
import { ROOT, appForSuite, brightest, nativeWindows, waitUntil, type App } from '../lib/index.ts'

const settingsURL = (section: string) => `qbapp://app/?window=settings#/settings/${section}`

// The address a window was opened with (the page's router may have moved on since).
async function openedWith(app: App): Promise<string> {
  return (await app.browser.execute(() => performance.getEntriesByType('navigation')[0]?.name ?? '')) as string
}

describe('shell windows', () => {
  const suite = appForSuite()

  test('the main window is titled "Quillbank" and shows the built-in web client', async () => {
    const b = suite.app.browser
    // The page sets its own document title; the window's title is the app's.
    assert.match(await b.getTitle(), /Quillbank/)
    assert.match(await b.getUrl(), /^qbapp:\/\/app\//)
    const native = nativeWindows()
    assert.deepEqual(
      native.map((w) => w.title),
      ['Quillbank'],
    )
    assert.ok(native[0].width >= 900 && native[0].height >= 600, `main window ${native[0].width}x${native[0].height}`)
    // The page's manifest is the one compiled in.
    const builtIn = JSON.parse(readFileSync(join(ROOT, 'apps/desktop/frontend/dist/ui-manifest.json'), 'utf8'))
    const served = (await b.executeAsync((done: (v: unknown) => void) => {
      fetch('/ui-manifest.json')
        .then((r) => r.json())
        .then(done, (e) => done(String(e)))
    })) as { version?: string }
    assert.equal(served.version, builtIn.version)
    await suite.app.screenshotScreen('shell-main-window')
  })

  test('window.__QUILLBANK_SERVER__ is the empty string on a fresh profile', async () => {
    assert.equal(
      await suite.app.browser.execute(() => (window as unknown as { __QUILLBANK_SERVER__?: unknown }).__QUILLBANK_SERVER__),
      '',
    )
  })

  let firstSettings = ''

  test('OpenSettings twice with different paths opens one settings window at the first path', async () => {
    await suite.app.call('WindowService', 'OpenSettings', '/settings/team')
    await suite.app.waitForWindows(2)
    await suite.app.call('WindowService', 'OpenSettings', '/settings/company/general')
    // Windows are created before the call answers, so a second window would be here by now.
    const handles = await suite.app.browser.getWindowHandles()
    assert.equal(handles.length, 2)
    firstSettings = handles.find((h) => h !== suite.app.mainHandle)!
    await suite.app.browser.switchToWindow(firstSettings)
    await suite.app.waitForPage()
    assert.equal(await openedWith(suite.app), settingsURL('team'))
    assert.deepEqual(
      nativeWindows()
        .map((w) => w.title)
        .sort(),
      ['Quillbank', 'Settings'],
    )
    await suite.app.screenshotScreen('shell-settings-window')
  })

  test('closing the settings window and calling again opens a new one', async () => {
    await suite.app.browser.switchToWindow(firstSettings)
    await suite.app.browser.closeWindow()
    await suite.app.waitForWindows(1)
    await suite.app.browser.switchToWindow(suite.app.mainHandle)
    await suite.app.call('WindowService', 'OpenSettings', 'company/general')
    const handles = await suite.app.waitForWindows(2)
    const second = handles.find((h) => h !== suite.app.mainHandle)!
    assert.notEqual(second, firstSettings)
    await suite.app.browser.switchToWindow(second)
    assert.equal(await openedWith(suite.app), settingsURL('company/general'))
  })

  test('closing the main window closes the settings window and ends the process', async () => {
    await suite.app.browser.switchToWindow(suite.app.mainHandle)
    await suite.app.browser.closeWindow().catch(() => {})
    await suite.app.waitForExit(10_000)
    assert.equal(suite.app.exited(), true)
    assert.deepEqual(nativeWindows(), [])
  })
})

describe('title-bar buttons', () => {
  const suite = appForSuite()

  // The right end of a window's title bar, where its close, minimise and maximise buttons are.
  async function buttonsShown(title: string): Promise<boolean> {
    const w = nativeWindows().find((n) => n.title === title)!
    const shot = await suite.app.screenshotScreen('shell-title-bar')
    return brightest(shot, w.x + w.width - 150, w.y + 6, 140, 28) > 0.6
  }

  test("SetTrafficLightsVisible hides and shows the main window's buttons only", async () => {
    await suite.app.call('WindowService', 'OpenSettings', 'team') // in front, clear of the main window's buttons
    await suite.app.waitForWindows(2)
    await suite.app.browser.switchToWindow(suite.app.mainHandle)
    assert.equal(await buttonsShown('Quillbank'), true)
    await suite.app.call('WindowService', 'SetTrafficLightsVisible', false)
    await waitUntil(async () => !(await buttonsShown('Quillbank')), 5000, 'the buttons to go')
    assert.equal(await buttonsShown('Settings'), true)
    await suite.app.call('WindowService', 'SetTrafficLightsVisible', true)
    await waitUntil(() => buttonsShown('Quillbank'), 5000, 'the buttons to come back')
  })
})
