// The development set-up: with FRONTEND_DEVSERVER_URL every request of the app origin goes to that
// server, and the live UI is off.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { launchApp, startDevserver, type App, type StartedDevserver } from '../lib/index.ts'

describe('development set-up', () => {
  let server: StartedDevserver
  let app: App

  before(async () => {
    server = await startDevserver()
    app = await launchApp({ env: { FRONTEND_DEVSERVER_URL: server.url } })
    await app.waitForPage()
  })
  after(async () => {
    await app?.close()
    await server?.stop()
  })

  test('every asset request is forwarded to the development server', async () => {
    assert.match(await app.browser.getUrl(), /^qbapp:\/\/app\//)
    // Only the development server knows this address; the built-in tree would answer with the page.
    const r = (await app.browser.executeAsync((done: (v: unknown) => void) => {
      fetch('/api/v1/instance')
        .then(async (res) => ({ status: res.status, type: res.headers.get('content-type'), body: await res.json() }))
        .then(done, (e) => done(String(e)))
    })) as { status: number; type: string; body: unknown }
    assert.equal(r.status, 200)
    assert.match(r.type, /application\/json/)
    assert.equal(typeof r.body, 'object')
  })

  test('the live UI is off', async () => {
    const status = await app.call<{ source: string }>('LiveUIService', 'Status')
    assert.equal(status.source, 'embedded')
    await assert.rejects(app.call('LiveUIService', 'Check'), { message: 'live UI is not available' })
  })
})
