// The web client's start in a browser and as the desktop shell would host it: server origin, company choice,
// and the two fallback pages.
import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import { call, signInThroughApi, users } from '../lib/index.ts'
import { serverAndBrowser, shot } from './frame-support.ts'

// What the desktop shell's webview reports; the page then believes it runs inside the shell.
const SHELL_UA = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Quillbank/0.19.0'

describe('web client start', () => {
  const env = serverAndBrowser()

  async function open(opts: { userAgent?: string; server?: string | null } = {}) {
    const context = await env.browser.browser.newContext({
      viewport: { width: 1280, height: 800 },
      locale: 'en-GB',
      userAgent: opts.userAgent,
    })
    // The shell writes the chosen server into the page before any of its scripts run.
    if (opts.server !== undefined && opts.server !== null) {
      await context.addInitScript((origin) => {
        ;(window as unknown as { __QUILLBANK_SERVER__: string }).__QUILLBANK_SERVER__ = origin
      }, opts.server)
    }
    const page = await context.newPage()
    const api: string[] = []
    page.on('request', (r) => {
      if (r.url().includes('/api/v1/')) api.push(r.url())
    })
    return { context, page, api }
  }

  it('without the page global, a browser talks to the origin that served it', async () => {
    const { context, page, api } = await open()
    await page.goto(`${env.ds.url}/login`)
    await page.getByRole('heading', { name: 'Sign in' }).waitFor()
    assert.ok(api.length > 0 && api.every((u) => u.startsWith(`${env.ds.url}/api/v1/`)), api.join(', '))
    assert.equal(new URL(page.url()).pathname, '/login')
    await context.close()
  })

  it('inside the shell, an empty page global sends every page to the connect page', async () => {
    const { context, page, api } = await open({ userAgent: SHELL_UA, server: '' })
    await page.goto(`${env.ds.url}/#/projects`)
    await page.waitForURL(/#\/connect$/)
    assert.deepEqual(api, [])
    await shot(page, 'core-connect-without-server')
    await context.close()
  })

  it('inside the shell, an absent global uses the built-in default origin (none in this build: connect)', async () => {
    const { context, page } = await open({ userAgent: SHELL_UA, server: null })
    await page.goto(`${env.ds.url}/`)
    await page.waitForURL(/#\/connect$/)
    await context.close()
  })

  it('inside the shell, the injected server is used and the location lives in the fragment', async () => {
    const other = env.ds.url.replace('127.0.0.1', 'localhost')
    const { context, page, api } = await open({ userAgent: SHELL_UA, server: other })
    await page.goto(`${env.ds.url}/#/change-password`)
    await page.waitForURL(/#\/login\?redirect=\/change-password$/)
    await page.getByRole('heading', { name: 'Sign in' }).waitFor()
    assert.ok(api.length > 0 && api.every((u) => u.startsWith(`${other}/api/v1/`)), api.join(', '))
    await context.close()
  })

  it('a stored active company that is gone lands on the first company', async () => {
    const { context, page, api } = await open()
    const tokens = await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: '/ui-manifest.json' })
    const me = await call<{ data: { id: string } }>(env.ds.url, '/users/me', { token: tokens.access_token })
    const list = await call<{ data: { id: string; name: string }[] }>(env.ds.url, '/companies', { token: tokens.access_token })
    assert.ok(list.body.data.length >= 2, 'the owner has two companies')
    const first = list.body.data[0].id
    const key = `qx:active_company:${me.body.data.id}`
    await page.evaluate((k) => localStorage.setItem(k, JSON.stringify('company-that-was-deleted')), key)
    const companyHeaders: string[] = []
    page.on('request', (r) => {
      const id = r.headers()['x-company-id']
      if (id) companyHeaders.push(id)
    })
    await page.goto(`${env.ds.url}/error?code=403`)
    await page.getByRole('heading', { name: 'Access denied' }).waitFor()
    await page.waitForFunction((k) => localStorage.getItem(k) !== JSON.stringify('company-that-was-deleted'), key)
    assert.equal(await page.evaluate((k) => JSON.parse(localStorage.getItem(k)!), key), first)
    assert.ok(companyHeaders.length > 0 && companyHeaders.every((id) => id === first), companyHeaders.join(', '))
    assert.ok(!api.some((u) => u.includes('company-that-was-deleted')))
    await context.close()
  })

  it('shows the not-found page for a missing address, and goes home from it', async () => {
    const { context, page } = await open()
    await page.goto(`${env.ds.url}/no/such/page`)
    await page.getByRole('heading', { name: 'Page not found' }).waitFor()
    assert.equal(await page.title(), 'Page not found · Quillbank')
    assert.ok(await page.getByText('The page you are looking for does not exist or has moved.').isVisible())
    assert.ok(await page.getByText('404', { exact: true }).isVisible())
    const home = page.getByRole('button', { name: 'Go home' })
    const [button, column] = await Promise.all([home.boundingBox(), page.locator('main').boundingBox()])
    assert.ok(button && column && Math.abs(button.width - column.width) < 2, 'the button spans the column')
    await shot(page, 'core-not-found')
    await home.click()
    await page.waitForURL((u) => u.pathname !== '/no/such/page')
    await context.close()
  })

  it('shows the error page for a code, a message, or nothing', async () => {
    const { context, page } = await open()
    const cases = [
      ['/error?code=403', '403', 'Access denied', 'You do not have permission to view this page.'],
      ['/error?code=500&message=The%20database%20is%20down', '500', 'Something went wrong', 'The database is down'],
      ['/error', 'Error', 'Something went wrong', 'An unexpected error occurred.'],
    ] as const
    for (const [path, code, heading, text] of cases) {
      await page.goto(`${env.ds.url}${path}`)
      await page.getByRole('heading', { name: heading }).waitFor()
      assert.equal(await page.title(), `${heading} · Quillbank`)
      assert.ok(await page.getByText(text, { exact: true }).isVisible(), text)
      assert.ok(await page.getByText(code, { exact: true }).isVisible(), code)
      assert.equal(await page.getByRole('link', { name: 'Go home' }).getAttribute('href'), '/')
      if (code === '403') await shot(page, 'core-error-403')
    }
    await context.close()
  })
})
