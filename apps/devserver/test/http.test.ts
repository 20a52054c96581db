import assert from 'node:assert/strict'
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, beforeEach, describe, it } from 'node:test'
import { startServer } from './helpers.ts'

const tmp = mkdtempSync(join(tmpdir(), 'devserver-http-'))
after(() => rmSync(tmp, { recursive: true, force: true }))
const web = join(tmp, 'web')
mkdirSync(join(web, 'assets'), { recursive: true })
writeFileSync(join(web, 'index.html'), '<!doctype html><title>copy one</title>')
writeFileSync(join(web, 'ui-manifest.json'), JSON.stringify({ version: '0.19.0', desktopApi: 2, files: [] }))
writeFileSync(join(web, 'assets', 'app.js'), 'console.log(1)')
const updates = join(tmp, 'updates')
mkdirSync(updates)

const ds = await startServer({ web })
beforeEach(() => ds.dev.reset())

describe('CORS', () => {
  const preflight = (origin: string) =>
    fetch(`${ds.url}/api/v1/users/me`, {
      method: 'OPTIONS',
      headers: {
        origin,
        'access-control-request-method': 'GET',
        'access-control-request-headers': 'authorization, x-company-id',
      },
    })

  it('answers preflights from the desktop app and local pages only', async () => {
    for (const origin of ['qbapp://app', 'http://127.0.0.1:5173', 'http://localhost:4000']) {
      const r = await preflight(origin)
      assert.equal(r.status, 204, origin)
      assert.equal(r.headers.get('access-control-allow-origin'), origin)
      assert.match(r.headers.get('access-control-allow-headers') ?? '', /Authorization/)
      assert.match(r.headers.get('access-control-allow-headers') ?? '', /X-Company-ID/)
    }
    for (const origin of ['https://evil.example', 'http://192.168.1.5:8080', 'null']) {
      const r = await preflight(origin)
      assert.equal(r.headers.get('access-control-allow-origin'), null, origin)
    }
  })

  it('marks real replies, errors included, for the desktop origin', async () => {
    const r = await fetch(`${ds.url}/api/v1/users/me`, { headers: { origin: 'qbapp://app' } })
    assert.equal(r.status, 401)
    assert.equal(r.headers.get('access-control-allow-origin'), 'qbapp://app')
  })
})

describe('update feed', () => {
  const feed = (p: string) => fetch(`${ds.url}/api/v1/desktop/updates/${p}?version=0.0.0`)

  it('answers 204 without a folder, and without a release for the platform', async () => {
    assert.equal((await feed('linux/amd64')).status, 204)
    await ds.dev.publishUpdates(updates)
    assert.equal((await feed('linux/amd64')).status, 204)
    writeFileSync(
      join(updates, 'release.json'),
      JSON.stringify({
        version: '0.20.0',
        notes: '- Faster',
        artifacts: [{ url: 'quillbank-0.20.0.tar.gz', platform: 'darwin', arch: 'arm64' }],
      }),
    )
    assert.equal((await feed('linux/amd64')).status, 204)
    await ds.dev.publishUpdates(null)
  })

  it('serves the release and its files beside the feed address', async () => {
    await ds.dev.publishUpdates(updates)
    writeFileSync(
      join(updates, 'release.json'),
      JSON.stringify({ version: '0.20.0', artifacts: [{ url: 'quillbank-0.20.0.tar.gz', platform: 'macos', arch: 'aarch64' }] }),
    )
    writeFileSync(join(updates, 'quillbank-0.20.0.tar.gz'), 'package bytes')
    const r = await feed('darwin/arm64')
    assert.equal(r.status, 200)
    const release: any = await r.json()
    assert.equal(release.version, '0.20.0')
    // A relative artifact address resolves against the feed address.
    const file = await fetch(new URL(release.artifacts[0].url, `${ds.url}/api/v1/desktop/updates/darwin/arm64`))
    assert.equal(await file.text(), 'package bytes')
    assert.equal((await fetch(`${ds.url}/api/v1/desktop/updates/darwin/%2e%2e%2f%2e%2e%2fweb%2findex.html`)).status, 204)
    assert.equal((await fetch(`${ds.url}/api/v1/desktop/updates/darwin/..%2F..%2Fhttp.test.ts/x`)).status, 404)
    await ds.dev.publishUpdates(null)
  })
})

describe('control API', () => {
  it('fails the next N calls of a path with the given status and code, then recovers', async () => {
    const { access_token } = await ds.signIn('olivia')
    await ds.dev.fail({ path: '/users/me', status: 503, code: 'unavailable', count: 2 })
    for (let i = 0; i < 2; i++) {
      const r = await ds.call('/users/me', { token: access_token })
      assert.equal(r.status, 503)
      assert.deepEqual(r.body, { error: 'Injected failure (503).', code: 'unavailable' })
    }
    assert.equal((await ds.call('/users/me', { token: access_token })).status, 200)
  })

  it('matches a method and wildcard, and can drop the connection', async () => {
    const { access_token } = await ds.signIn('olivia')
    await ds.dev.fail({ path: '/notifications/*/read', method: 'POST', status: 500 })
    const list = (await ds.call('/notifications', { token: access_token })).body.data.items
    assert.equal((await ds.call(`/notifications/${list[0].id}/read`, { token: access_token, method: 'POST' })).status, 500)
    assert.equal((await ds.call(`/notifications/${list[0].id}/read`, { token: access_token, method: 'POST' })).status, 200)
    await ds.dev.fail({ path: '/instance', network: true })
    await assert.rejects(fetch(`${ds.url}/api/v1/instance`))
    assert.equal((await fetch(`${ds.url}/api/v1/instance`)).status, 200)
  })

  it('logs calls so tests can count them', async () => {
    const { refresh_token } = await ds.signIn('olivia')
    await ds.call('/auth/refresh', { body: { refresh_token } })
    const log = await ds.dev.requests({ path: '/api/v1/auth/refresh' })
    assert.equal(log.length, 1)
    assert.equal(log[0].status, 200)
  })
})

describe('web client', () => {
  it('serves files, the manifest, and index.html for page paths only', async () => {
    assert.match(await (await fetch(`${ds.url}/projects/abc/board`, { headers: { accept: 'text/html' } })).text(), /copy one/)
    const manifest = await fetch(`${ds.url}/ui-manifest.json`)
    assert.equal(((await manifest.json()) as any).version, '0.19.0')
    assert.equal((await fetch(`${ds.url}/assets/app.js`)).headers.get('content-type'), 'text/javascript; charset=utf-8')
    assert.equal((await fetch(`${ds.url}/assets/missing.js`)).status, 404)
    assert.equal((await fetch(`${ds.url}/%2e%2e/http.test.ts`)).status, 404)
  })

  it('switches to another published copy', async () => {
    const two = join(tmp, 'web-two')
    mkdirSync(two, { recursive: true })
    writeFileSync(join(two, 'index.html'), '<!doctype html><title>copy two</title>')
    writeFileSync(join(two, 'ui-manifest.json'), JSON.stringify({ version: '0.19.1', desktopApi: 2, files: [] }))
    await ds.dev.publishWeb(two)
    assert.match(await (await fetch(`${ds.url}/`)).text(), /copy two/)
    assert.equal(((await (await fetch(`${ds.url}/ui-manifest.json`)).json()) as any).version, '0.19.1')
    await ds.dev.publishWeb(web)
  })
})
