// The command palette in the real shell: Ctrl+K opens it over the frame and Enter jumps to a project.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { launchApp, startDevserver, waitUntil, type App, type StartedDevserver } from '../lib/index.ts'

const hash = (app: App) => app.browser.execute(() => decodeURIComponent(location.hash)) as Promise<string>

describe('command palette in the shell', () => {
  let server: StartedDevserver
  let app: App

  before(async () => {
    server = await startDevserver()
    app = await launchApp({ server: server.url })
    await app.waitForPage()
    await app.browser.execute(() => void (location.hash = '#/login'))
    await waitUntil(() => app.browser.$('#login-username').isExisting(), 15_000, 'the sign-in form')
    await (await app.browser.$('#login-username')).setValue('olivia')
    await (await app.browser.$('#login-password')).setValue('Demo-pass1')
    await (await app.browser.$('button[type=submit]')).click()
    await waitUntil(() => app.browser.execute(() => !!document.querySelector('[data-app-frame]')), 20_000, 'the app frame')
  })
  after(async () => {
    await app?.close()
    await server?.stop()
  })

  test('Ctrl+K opens the palette, typing finds a project and Enter opens it', async () => {
    await app.browser.keys(['Control', 'k'])
    await waitUntil(
      () => app.browser.execute(() => !!document.querySelector('[data-command-palette] input')),
      10_000,
      'the palette',
    )
    assert.equal(
      await app.browser.execute(() => document.activeElement?.getAttribute('aria-label')),
      'Search pages, projects and work items',
    )
    await app.browser.keys('storefront'.split(''))
    await waitUntil(
      () =>
        app.browser.execute(
          () =>
            document.querySelector('[role="option"][aria-selected="true"]')?.textContent?.includes('Acme storefront') ?? false,
        ),
      10_000,
      'the project entry selected',
    )
    await app.settle()
    await app.screenshotScreen('palette-desktop')
    await app.browser.keys(['Enter'])
    await waitUntil(async () => /^#\/projects\/[0-9a-f-]{36}$/.test(await hash(app)), 10_000, 'the project page')
    assert.equal(await app.browser.execute(() => !!document.querySelector('[data-command-palette]')), false)
  })
})
