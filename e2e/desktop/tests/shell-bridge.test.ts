// The page runtime: bound calls, errors, application events between windows, the app origin.
import assert from 'node:assert/strict'
import { describe, test } from 'node:test'
import { appForSuite, builtVersion } from '../lib/index.ts'

describe('page runtime', () => {
  let settings = ''
  const suite = appForSuite()

  test('environment and user agent', async () => {
    const env = (await suite.app.browser.execute(() => (window as unknown as { quillbank: { env: unknown } }).quillbank.env)) as {
      os: string
      arch: string
      windowId: string
    }
    assert.equal(env.os, 'linux')
    assert.match(env.arch, /^(amd64|arm64|\w+)$/)
    assert.ok(env.windowId)
    const ua = (await suite.app.browser.execute(() => navigator.userAgent)) as string
    assert.ok(ua.includes(`Quillbank/${builtVersion() ?? ''}`), ua)
  })

  test('a failing call rejects with the error text', async () => {
    await assert.rejects(suite.app.call('NoSuchService', 'Nothing'), { message: 'unknown method NoSuchService.Nothing' })
    await assert.rejects(suite.app.call('WindowService', 'SetTrafficLightsVisible', 'yes'), {
      message: 'argument 1 must be a boolean',
    })
    assert.equal(await suite.app.call('WindowService', 'SetTrafficLightsVisible', true), null)
  })

  test('an event a page emits reaches every window with the value itself', async () => {
    const listen = () =>
      suite.app.browser.execute(() => {
        const w = window as unknown as { got: unknown[]; quillbank: { on(n: string, cb: (d: unknown) => void): () => void } }
        w.got = []
        w.quillbank.on('quillbank:app:probe', (d) => w.got.push(d))
      })
    await listen()
    await suite.app.call('WindowService', 'OpenSettings', 'team')
    const handles = await suite.app.waitForWindows(2)
    settings = handles.find((h) => h !== suite.app.mainHandle)!
    await suite.app.browser.switchToWindow(settings)
    await suite.app.waitForPage()
    await listen()
    await suite.app.browser.execute(() => {
      const q = (window as unknown as { quillbank: { emit(n: string, d: unknown): void } }).quillbank
      q.emit('quillbank:app:probe', { from: 'w1', data: [1, 'two'] })
      q.emit('quillbank:app:probe', 'plain')
    })
    const expected = [{ from: 'w1', data: [1, 'two'] }, 'plain']
    for (const h of [settings, suite.app.mainHandle]) {
      await suite.app.browser.switchToWindow(h)
      await suite.app.browser.waitUntil(
        async () =>
          ((await suite.app.browser.execute(() => (window as unknown as { got: unknown[] }).got.length)) as number) >= 2,
        { timeout: 5000, timeoutMsg: `events in ${h === settings ? 'settings' : 'main'} window` },
      )
      assert.deepEqual(await suite.app.browser.execute(() => (window as unknown as { got: unknown[] }).got), expected)
    }
  })

  test('unsubscribed listeners hear nothing more', async () => {
    await suite.app.browser.switchToWindow(suite.app.mainHandle)
    const got = await suite.app.browser.executeAsync((done: (v: unknown) => void) => {
      const q = (
        window as unknown as {
          quillbank: { on(n: string, cb: (d: unknown) => void): () => void; emit(n: string, d: unknown): void }
        }
      ).quillbank
      const seen: unknown[] = []
      const off = q.on('quillbank:app:once', (d) => {
        seen.push(d)
        off()
        q.emit('quillbank:app:once', 2)
        q.emit('quillbank:app:after', null)
      })
      q.on('quillbank:app:after', () => done(seen))
      q.emit('quillbank:app:once', 1)
    })
    assert.deepEqual(got, [1])
  })

  test('assets of the app origin carry their type and length; HEAD has no body', async () => {
    const r = (await suite.app.browser.executeAsync((done: (v: unknown) => void) => {
      ;(async () => {
        const get = await fetch('/ui-manifest.json')
        const body = await get.text()
        const head = await fetch('/ui-manifest.json', { method: 'HEAD' })
        const headBody = await head.text()
        const missing = await fetch('/assets/missing.js')
        return {
          type: get.headers.get('content-type'),
          length: get.headers.get('content-length'),
          size: new TextEncoder().encode(body).length,
          headStatus: head.status,
          headLength: head.headers.get('content-length'),
          headBody,
          missing: missing.status,
        }
      })().then(done, (e) => done(String(e)))
    })) as Record<string, unknown>
    assert.equal(r.type, 'application/json')
    assert.equal(r.length, String(r.size))
    assert.equal(r.headStatus, 200)
    assert.equal(r.headLength, String(r.size))
    assert.equal(r.headBody, '')
    assert.equal(r.missing, 404)
  })

  test('Window.Close closes the window that asks, and only that one', async () => {
    await suite.app.browser.switchToWindow(settings)
    await suite.app.call('Window', 'Close').catch(() => {}) // the answer may not outlive the page
    await suite.app.waitForWindows(1)
    await suite.app.browser.switchToWindow(suite.app.mainHandle)
    assert.equal(suite.app.exited(), false)
  })
})
