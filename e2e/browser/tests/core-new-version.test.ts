// A browser tab notices a newer web client on its server and offers a reload, once.
import assert from 'node:assert/strict'
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, before, describe, it } from 'node:test'
import { WEB_DIST } from '../lib/index.ts'
import { serverAndBrowser, shot } from './frame-support.ts'

const TITLE = 'A new version of Quillbank is ready'

async function until(check: () => boolean, ms = 10_000) {
  const end = Date.now() + ms
  while (!check()) {
    if (Date.now() > end) throw new Error('condition not met in time')
    await new Promise((r) => setTimeout(r, 25))
  }
}

describe('new-version toast', () => {
  let newer: string
  const env = serverAndBrowser()

  before(async () => {
    // The same files under a newer version, as a deployment would publish them.
    newer = mkdtempSync(join(tmpdir(), 'qb-web-newer-'))
    cpSync(WEB_DIST, newer, { recursive: true })
    const manifest = JSON.parse(readFileSync(join(WEB_DIST, 'ui-manifest.json'), 'utf8'))
    manifest.releases = [
      { version: '99.0.0', notes: ['Boards load twice as fast', 'Incidents can be muted'] },
      ...manifest.releases,
    ]
    manifest.version = '99.0.0'
    writeFileSync(join(newer, 'ui-manifest.json'), JSON.stringify(manifest))
  })
  after(async () => {
    if (newer) rmSync(newer, { recursive: true, force: true })
  })

  it('shows the toast once when the served manifest changes version', async () => {
    const { page, context } = await env.browser.newPage()
    const polls: string[] = []
    page.on('request', (r) => {
      if (new URL(r.url()).pathname === '/ui-manifest.json') polls.push(r.headers()['cache-control'] ?? '')
    })
    await page.goto(`${env.ds.url}/login`)
    await page.getByRole('heading', { name: 'Sign in' }).waitFor()
    await until(() => polls.length > 0)
    assert.equal(polls.length, 1, 'polled once at start')
    assert.equal(await page.getByText(TITLE).count(), 0)

    await env.ds.dev.publishWeb(newer)
    // Coming back to the window polls again.
    await page.evaluate(() => window.dispatchEvent(new Event('focus')))
    const toast = page.locator('[data-sonner-toast]').filter({ hasText: TITLE })
    await toast.waitFor()
    assert.equal(await toast.getByText('Boards load twice as fast · Incidents can be muted').count(), 1)
    const reload = toast.getByRole('button', { name: 'Reload' })
    assert.ok(await reload.isVisible())
    await page.waitForFunction(() =>
      document.getAnimations().every((a) => a.playState === 'finished' || a.effect?.getTiming().iterations === Infinity),
    )
    await shot(page, 'core-new-version')

    // Found once: no more polls, and no second toast.
    const seen = polls.length
    await page.evaluate(() => {
      window.dispatchEvent(new Event('focus'))
      document.dispatchEvent(new Event('visibilitychange'))
    })
    await page.waitForTimeout(300)
    assert.equal(polls.length, seen)
    assert.equal(await page.locator('[data-sonner-toast]').filter({ hasText: TITLE }).count(), 1)

    await Promise.all([page.waitForEvent('load'), reload.click()])
    await context.close()
  })
})
