// The application menu's own items, activated as a click on them does.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { launchApp, type App } from '../lib/index.ts'

describe('application menu', () => {
  let app: App

  before(async () => {
    app = await launchApp()
    await app.waitForPage()
  })
  after(async () => {
    await app?.close()
  })

  test('"Settings…" sends quillbank:open-settings with no data to the page', async () => {
    await app.browser.execute(() => {
      const w = window as unknown as { heard: unknown[]; quillbank: { on(n: string, cb: (d: unknown) => void): void } }
      w.heard = []
      w.quillbank.on('quillbank:open-settings', (d) => w.heard.push(d))
    })
    app.activateAction('settings')
    await app.browser.waitUntil(
      async () => ((await app.browser.execute(() => (window as unknown as { heard: unknown[] }).heard.length)) as number) > 0,
      { timeout: 5000, timeoutMsg: 'no open-settings event' },
    )
    assert.deepEqual(await app.browser.execute(() => (window as unknown as { heard: unknown[] }).heard), [null])
  })

  test('Edit menu commands act on the page\'s focused field', async () => {
    await app.browser.execute(() => {
      const input = document.createElement('input')
      input.id = 'menu-probe'
      input.value = 'hello menu'
      document.body.append(input)
      input.focus()
      input.setSelectionRange(0, 0)
    })
    app.activateAction('select-all')
    await app.browser.waitUntil(
      async () =>
        (await app.browser.execute(() => {
          const input = document.getElementById('menu-probe') as HTMLInputElement
          return input.selectionStart === 0 && input.selectionEnd === input.value.length
        })) === true,
      { timeout: 5000, timeoutMsg: 'Select All did not select the field' },
    )
  })

  test('Quit closes every window and ends the app', async () => {
    await app.browser.switchToWindow(app.mainHandle)
    await app.call('WindowService', 'OpenSettings', 'team')
    await app.waitForWindows(2)
    app.activateAction('quit-quillbank')
    await app.waitForExit(10_000)
  })
})
