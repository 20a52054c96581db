// The application menu's own items, activated as a click on them does.
import assert from 'node:assert/strict'
import { describe, test } from 'node:test'
import { appForSuite } from '../lib/index.ts'

describe('application menu', () => {
  const suite = appForSuite()

  test('"Settings…" sends quillbank:open-settings with no data to the page', async () => {
    await suite.app.browser.execute(() => {
      const w = window as unknown as { heard: unknown[]; quillbank: { on(n: string, cb: (d: unknown) => void): void } }
      w.heard = []
      w.quillbank.on('quillbank:open-settings', (d) => w.heard.push(d))
    })
    suite.app.activateAction('settings')
    await suite.app.browser.waitUntil(
      async () =>
        ((await suite.app.browser.execute(() => (window as unknown as { heard: unknown[] }).heard.length)) as number) > 0,
      { timeout: 5000, timeoutMsg: 'no open-settings event' },
    )
    assert.deepEqual(await suite.app.browser.execute(() => (window as unknown as { heard: unknown[] }).heard), [null])
  })

  test("Edit menu commands act on the page's focused field", async () => {
    await suite.app.browser.execute(() => {
      const input = document.createElement('input')
      input.id = 'menu-probe'
      input.value = 'hello menu'
      document.body.append(input)
      input.focus()
      input.setSelectionRange(0, 0)
    })
    suite.app.activateAction('select-all')
    await suite.app.browser.waitUntil(
      async () =>
        (await suite.app.browser.execute(() => {
          const input = document.getElementById('menu-probe') as HTMLInputElement
          return input.selectionStart === 0 && input.selectionEnd === input.value.length
        })) === true,
      { timeout: 5000, timeoutMsg: 'Select All did not select the field' },
    )
  })

  test('Quit closes every window and ends the app', async () => {
    await suite.app.browser.switchToWindow(suite.app.mainHandle)
    await suite.app.call('WindowService', 'OpenSettings', 'team')
    await suite.app.waitForWindows(2)
    suite.app.activateAction('quit-quillbank')
    await suite.app.waitForExit(10_000)
  })
})
