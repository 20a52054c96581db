import assert from 'node:assert/strict'
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, describe, it } from 'node:test'
import { WEB_DIST, signInThroughApi, users } from '../lib/index.ts'
import { serverAndBrowser } from './frame-support.ts'

// Serves the built web client; without a build, a one-page stand-in keeps this test about the harness itself.
function webFolder(): { dir: string; built: boolean } {
  if (existsSync(join(WEB_DIST, 'index.html'))) return { dir: WEB_DIST, built: true }
  const dir = mkdtempSync(join(tmpdir(), 'qb-web-'))
  after(() => rmSync(dir, { recursive: true, force: true }))
  mkdirSync(join(dir, 'assets'))
  writeFileSync(
    join(dir, 'index.html'),
    '<!doctype html><html lang="en"><head><meta charset="utf-8"><title>Quillbank</title></head><body><h1>Quillbank</h1></body></html>',
  )
  writeFileSync(join(dir, 'ui-manifest.json'), JSON.stringify({ version: '0.0.0-placeholder', desktopApi: 2, files: [] }))
  return { dir, built: false }
}

describe('devserver in a real browser', () => {
  const web = webFolder()
  const env = serverAndBrowser({ web: web.dir })

  it('opens / and signs in through the API', async () => {
    const { page, context } = await env.browser.newPage()
    const res = await page.goto(`${env.ds.url}/`)
    assert.equal(res?.status(), 200)
    assert.match((await res!.headerValue('content-type')) ?? '', /text\/html/)

    const tokens = await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: '/' })
    const me = await page.evaluate(async () => {
      const token = JSON.parse(localStorage.getItem('qx:access_token') ?? 'null')
      const r = await fetch('/api/v1/users/me', { headers: { Authorization: `Bearer ${token}` } })
      return (await r.json()).data
    })
    assert.equal(me.username, 'olivia')
    assert.ok(tokens.refresh_token.length > 20, 'refresh token issued')
    await page.screenshot({ path: join(tmpdir(), 'devserver-smoke.png') })
    await context.close()
  })

  it('lets a page on another local origin call the API with a bearer token (CORS preflight)', async () => {
    const { page, context } = await env.browser.newPage()
    const { access_token } = await signInThroughApi(env.ds.url, users.developer)
    const other = env.ds.url.replace('127.0.0.1', 'localhost')
    await page.goto(`${other}/ui-manifest.json`)
    const result = await page.evaluate(
      async ([api, token]) => {
        const r = await fetch(`${api}/api/v1/projects`, { headers: { Authorization: `Bearer ${token}`, 'X-Company-ID': '' } })
        return { status: r.status, count: ((await r.json()).data as unknown[]).length }
      },
      [env.ds.url, access_token] as const,
    )
    assert.deepEqual(result, { status: 200, count: 5 })
    const preflights = await env.ds.dev.requests({ path: '/api/v1/projects', method: 'OPTIONS' })
    assert.equal(preflights.length, 1)
    await context.close()
  })

  it('fault injection reaches the browser', async () => {
    const { page, context } = await env.browser.newPage()
    await page.goto(`${env.ds.url}/ui-manifest.json`)
    await env.ds.dev.fail({ path: '/instance', status: 503, code: 'unavailable' })
    const statuses = await page.evaluate(async () => {
      const a = await fetch('/api/v1/instance')
      const b = await fetch('/api/v1/instance')
      return [a.status, b.status]
    })
    assert.deepEqual(statuses, [503, 200])
    await context.close()
  })
})
