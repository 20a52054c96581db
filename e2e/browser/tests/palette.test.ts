// The command palette and the create menu: keys, clicks, the debounced work-item search, "Sign out", and "New".
import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import type { Page } from 'playwright-core'
import { signInThroughApi, users } from '../lib/index.ts'
import { pathOf, serverAndBrowser, seriousViolations, shot } from './frame-support.ts'

const WIDE = { width: 1440, height: 900 }

const palette = (page: Page) => page.locator('[data-command-palette]')
const input = (page: Page) => page.getByRole('combobox', { name: 'Search pages, projects and work items' })
const selected = (page: Page) => palette(page).locator('[role="option"][aria-selected="true"]').innerText()
const issueSearches = async (env: ReturnType<typeof serverAndBrowser>) =>
  (await env.ds.dev.requests({ path: '/api/v1/issues', method: 'GET' })).filter((r) => r.query.includes('all=true'))

describe('command palette', () => {
  const env = serverAndBrowser()

  it('opens with Ctrl+K, shows pages and projects, moves with arrows and runs the selection with Enter', async () => {
    const { page, context } = await env.browser.newPage({ viewport: WIDE })
    await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: '/work' })
    await page.getByRole('heading', { name: 'My work' }).waitFor()
    await page.keyboard.press('Control+k')
    await input(page).waitFor()
    assert.ok(await input(page).evaluate((el) => el === document.activeElement))
    const groups = await palette(page).locator('[role="group"] > div:first-child').allInnerTexts()
    assert.deepEqual(groups.slice(0, 2), groups.includes('Recent') ? ['Recent', 'Go to'] : ['Go to', 'Projects'])
    await shot(page, 'palette-1440')
    assert.deepEqual(await seriousViolations(page), [])
    await input(page).fill('c')
    assert.equal(await selected(page), 'Clients')
    await page.keyboard.press('ArrowUp')
    assert.equal(await selected(page), 'Clients')
    await input(page).fill('storefront')
    assert.match(await selected(page), /^Acme storefront/)
    await page.keyboard.press('ArrowDown')
    await page.keyboard.press('ArrowUp')
    await page.keyboard.press('Enter')
    await page.waitForURL(/\/projects\/[0-9a-f-]{36}$/)
    assert.equal(await palette(page).count(), 0)
    // Ctrl+K toggles it; reopened, it starts empty.
    await page.keyboard.press('Control+k')
    assert.equal(await input(page).inputValue(), '')
    await page.keyboard.press('Control+k')
    await palette(page).waitFor({ state: 'detached' })
    await context.close()
  })

  it('sends one work-item search for a fast typist and drops a late answer to an older query', async () => {
    const { page, context } = await env.browser.newPage({ viewport: WIDE })
    await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: '/work' })
    await page.getByRole('heading', { name: 'My work' }).waitFor()
    await page.getByRole('button', { name: 'Search' }).click()
    await env.ds.dev.clearRequests()
    await input(page).pressSequentially('checkout', { delay: 40 })
    await palette(page)
      .getByRole('option', { name: /storefront#218 Checkout fails/ })
      .waitFor()
    assert.equal((await issueSearches(env)).length, 1)
    assert.match((await issueSearches(env))[0]!.query, /q=checkout/)

    // One character searches nothing.
    await env.ds.dev.clearRequests()
    await input(page).fill('k')
    await page.waitForTimeout(400)
    assert.equal((await issueSearches(env)).length, 0)

    // The first search answers late, after the second one: its results never show.
    await env.ds.dev.delay({ ms: 1500, path: '/api/v1/issues', method: 'GET', count: 1 })
    await input(page).fill('camera')
    await palette(page).getByText('Searching work items...').waitFor()
    await input(page).fill('klarna')
    await palette(page)
      .getByRole('option', { name: /storefront#224 Add Klarna/ })
      .waitFor()
    await page.waitForTimeout(1600)
    assert.equal(
      await palette(page)
        .getByRole('option', { name: /camera/i })
        .count(),
      0,
    )
    assert.equal(
      await palette(page)
        .getByRole('option', { name: /Klarna/ })
        .count(),
      1,
    )
    await palette(page)
      .getByRole('option', { name: /Klarna/ })
      .click()
    await page.waitForURL(
      (u) => /\/projects\/[0-9a-f-]{36}\/work$/.test(u.pathname) && /^r?[\w-]+:224$/.test(u.searchParams.get('issue') ?? ''),
    )
    await input(page).waitFor({ state: 'detached' })
    await context.close()
  })

  it('says when nothing matches, and signs out from its command', async () => {
    const { page, context } = await env.browser.newPage({ viewport: WIDE })
    await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: '/work' })
    await page.getByRole('heading', { name: 'My work' }).waitFor()
    await page.keyboard.press('Control+k')
    await input(page).fill('zz')
    await palette(page).getByText('Nothing matches “zz”. Try a shorter search.').waitFor()
    await input(page).fill('sign')
    await palette(page).getByRole('option', { name: 'Sign out' }).hover()
    await page.keyboard.press('Enter')
    await page.waitForURL((u) => u.pathname === '/login')
    assert.equal(pathOf(page), '/login')
    await context.close()
  })
})

describe('create menu', () => {
  const env = serverAndBrowser()

  it('gives a user who may only create clients the client sheet at once, and opens the new client', async () => {
    const { page, context } = await env.browser.newPage({ viewport: WIDE })
    await signInThroughApi(page, users.accounts, { baseUrl: env.ds.url, path: '/clients' })
    await page.getByRole('button', { name: 'New', exact: true }).click()
    const sheet = page.getByRole('dialog', { name: 'Add client' })
    await sheet.waitFor()
    assert.equal(await page.locator('[data-create-menu]').count(), 0)
    await sheet.getByLabel('Name', { exact: true }).fill('Harbour Cafe')
    await sheet.getByRole('button', { name: 'Add client' }).click()
    await page.waitForURL(/\/clients\/[0-9a-f-]{36}$/)
    await page.locator('h1[data-page-heading]').getByText('Harbour Cafe').waitFor()
    await context.close()
  })

  it('shows no "New" to a user who can create nothing here', async () => {
    const { page, context } = await env.browser.newPage({ viewport: WIDE })
    await signInThroughApi(page, users.readOnly, { baseUrl: env.ds.url, path: '/work' })
    await page.getByRole('heading', { name: 'My work' }).waitFor()
    assert.equal(await page.getByRole('button', { name: 'New', exact: true }).count(), 0)
    await context.close()
  })
})
