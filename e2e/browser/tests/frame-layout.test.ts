// The app frame at 1440 and 390 px: sidebar, counts, hiding, the tab bar and "More", settings, accessibility.
import assert from 'node:assert/strict'
import { before, describe, it } from 'node:test'
import type { Page } from 'playwright-core'
import { call, signInThroughApi, users } from '../lib/index.ts'
import { pathOf, serverAndBrowser, seriousViolations, shot, signInWithForm, spokenTexts } from './frame-support.ts'

const WIDE = { width: 1440, height: 900 }
const NARROW = { width: 390, height: 844 }

/** The visible texts of the links and buttons in a part of the page, in order. */
const labelsIn = (page: Page, selector: string) =>
  page.locator(selector).evaluate((root) =>
    [...root.querySelectorAll('a, button')]
      .filter((el) => (el as HTMLElement).offsetParent !== null)
      .map((el) => (el as HTMLElement).innerText.replace(/\s+/g, ' ').trim())
      .filter(Boolean),
  )

describe('app frame', () => {
  const env = serverAndBrowser()

  before(async () => {
    // Rory, without any client or project access.
    const state = (await (await fetch(`${env.ds.url}/__dev/state`)).json()) as {
      users: { id: string; username: string }[]
      memberships: { user_id: string; client_ids: string[]; project_ids: string[] }[]
    }
    const rory = state.users.find((u) => u.username === 'rory')!
    for (const m of state.memberships.filter((m) => m.user_id === rory.id)) {
      m.client_ids = []
      m.project_ids = []
    }
    const res = await fetch(`${env.ds.url}/__dev/reset`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ state }),
    })
    assert.equal(res.status, 200)
  })

  it('at 1440 px shows the sidebar with counts, projects, clients, company and account', async () => {
    const { page, context } = await env.browser.newPage({ viewport: WIDE })
    await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: '/notifications' })
    const nav = page.getByRole('navigation', { name: 'Main' })
    await nav.getByRole('link', { name: /^Inbox/ }).waitFor()
    // 12 unread: the Inbox item shows the whole number.
    await nav.locator('[data-nav="inbox"] [data-count]').getByText('12').waitFor()
    assert.equal(await nav.locator('[data-nav="inbox"]').getAttribute('aria-current'), 'page')
    const labels = await labelsIn(page, 'nav[aria-label="Main"]')
    // Search and New come first, then the primary items.
    assert.deepEqual(labels.slice(0, 6), ['Search Ctrl K', 'New', 'Home', 'Inbox 12 unread', 'Status', 'Incidents 4 open'])
    // Olivia's favourites, by name, each with a pressed star.
    assert.deepEqual(
      await nav
        .locator('[data-project-row] button[aria-pressed="true"]')
        .evaluateAll((els) => els.map((e) => e.getAttribute('aria-label'))),
      ['Remove Acme storefront from favourites', 'Remove Studio website from favourites'],
    )
    assert.ok(labels.includes('All projects 8'))
    for (const l of ['Clients', 'Pipeline', 'Servers', 'Brightforge Digital']) assert.ok(labels.includes(l), l)
    assert.match(
      await page.getByRole('button', { name: 'Account menu' }).innerText(),
      /Olivia Hart\s+olivia@brightforge\.example/,
    )
    assert.equal(await nav.getByRole('button', { name: 'Hide sidebar' }).count(), 1)
    await shot(page, 'frame-1440')
    assert.deepEqual(await seriousViolations(page), [])

    // The company menu and the account menu.
    await page.getByRole('button', { name: 'Switch company' }).click()
    const companies = page.getByRole('menu', { name: 'Companies' })
    await companies.waitFor()
    assert.deepEqual(await spokenTexts(companies.getByRole('menuitem')), [
      'Brightforge Digital Current company',
      'Harbor Labs',
      'New company',
      'Company settings',
    ])
    assert.equal(await companies.getByRole('img', { name: 'Current company' }).count(), 1)
    await companies.getByRole('menuitem', { name: 'New company' }).click()
    const dialog = page.getByRole('dialog', { name: 'New company' })
    await dialog.getByRole('button', { name: 'Create company' }).click()
    await dialog.getByText('Name is required.').waitFor()
    await page.keyboard.press('Escape')
    await page.getByRole('button', { name: 'Account menu' }).click()
    assert.deepEqual(await page.getByRole('menu').getByRole('menuitem').allInnerTexts(), ['Settings', 'Sign out'])
    await page.getByRole('menuitem', { name: 'Sign out' }).click()
    await page.waitForURL((u) => u.pathname === '/login')
    await context.close()
  })

  it('keeps a hidden sidebar hidden after a reload and lets it peek from the left edge', async () => {
    const { page, context } = await env.browser.newPage({ viewport: WIDE })
    await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: '/notifications' })
    const aside = page.locator('aside[data-sidebar-state]')
    await page.getByRole('button', { name: 'Hide sidebar' }).click()
    await page.waitForFunction(() => document.querySelector('aside')?.getAttribute('data-sidebar-state') === 'hidden')
    assert.equal(await page.evaluate(() => localStorage.getItem('qx:sidebar-hidden-v2')), '1')
    await page.reload()
    await page.getByRole('heading', { level: 1 }).first().waitFor()
    assert.equal(await aside.getAttribute('data-sidebar-state'), 'hidden')
    await shot(page, 'frame-1440-hidden')

    await page.mouse.move(700, 400)
    await page.mouse.move(2, 400)
    await page.waitForFunction(() => document.querySelector('aside')?.getAttribute('data-sidebar-state') === 'peeking')
    await page.mouse.move(700, 400)
    await page.waitForFunction(() => document.querySelector('aside')?.getAttribute('data-sidebar-state') === 'hidden')

    await page.locator('main').click({ position: { x: 5, y: 5 } })
    await page.keyboard.press('Control+s')
    await page.waitForFunction(() => document.querySelector('aside')?.getAttribute('data-sidebar-state') === 'shown')
    assert.equal(await page.evaluate(() => localStorage.getItem('qx:sidebar-hidden-v2')), '0')
    await context.close()
  })

  it('at 390 px shows the header, the tab bar and the "More" sheet', async () => {
    const { page, context } = await env.browser.newPage({ viewport: NARROW })
    await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: '/notifications' })
    const bell = page.getByRole('banner').getByRole('button', { name: 'Notifications, 12 unread' })
    await bell.waitFor()
    assert.equal((await bell.innerText()).trim(), '9+')
    const header = await page.getByRole('banner').innerText()
    assert.match(header, /Quillbank\s+v\d+\.\d+\.\d+/)
    const tabs = page.getByRole('navigation', { name: 'Tabs' })
    assert.deepEqual(
      (await tabs.locator('[data-tab]').allInnerTexts()).map((t) => t.replace(/\s+/g, ' ').trim()),
      ['Home', 'Status', '4 Incidents 4 open', 'Clients', 'More'],
    )
    // The inbox is among the sheet's items, so "More" carries the marker.
    assert.ok(await tabs.locator('[data-tab-indicator]').isVisible())
    await shot(page, 'frame-390')
    assert.deepEqual(await seriousViolations(page), [])

    await tabs.getByRole('button', { name: 'More' }).click()
    const sheet = page.getByRole('dialog', { name: 'More' })
    await sheet.waitFor()
    assert.deepEqual(
      await sheet
        .locator('[data-more-item]')
        .allInnerTexts()
        .then((t) => t.map((x) => x.replace(/\s+/g, ' ').trim())),
      ['Servers', 'My work', 'Projects', 'Internal', 'Pipeline', 'Inbox 12 unread', 'Settings'],
    )
    assert.ok(await sheet.getByRole('button', { name: 'Switch company' }).isVisible())
    assert.match(await sheet.locator('[data-more-account]').innerText(), /Olivia Hart\s+olivia/)
    assert.ok(await sheet.getByRole('button', { name: 'Sign out' }).isVisible())
    assert.match(await sheet.innerText(), /v\d+\.\d+\.\d+/)
    await shot(page, 'frame-390-more')
    assert.deepEqual(await seriousViolations(page), [])
    // Any navigation closes the sheet.
    await sheet.getByRole('link', { name: /^Projects/ }).click()
    await sheet.waitFor({ state: 'detached' })
    await context.close()
  })

  it('at 390 px hands the heading to the header and refreshes on a pull from the top', async () => {
    const { page, context } = await env.browser.newPage({ viewport: NARROW })
    await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: '/notifications' })
    const title = page.locator('[data-header-title]')
    await page.getByRole('heading', { level: 1, name: 'Notifications' }).waitFor()
    assert.equal(await title.evaluate((e) => getComputedStyle(e).opacity), '0')
    await page.evaluate(() => window.scrollTo(0, 600))
    await page.waitForFunction(() => getComputedStyle(document.querySelector('[data-header-title]')!).opacity === '1')
    assert.equal((await title.innerText()).trim(), 'Notifications')

    await page.evaluate(() => window.scrollTo(0, 0))
    await page.waitForFunction(() => getComputedStyle(document.querySelector('[data-header-title]')!).opacity === '0')
    await env.ds.dev.clearRequests()
    // A finger pulls the page down by 160 px from the top and lets go.
    // (No named helpers inside: the page would lack the runner's wrapper for them.)
    await page.evaluate(() => {
      const main = document.getElementById('main')!
      for (let y = 200; y <= 360; y += 10) {
        const touch = new Touch({ identifier: 1, target: main, clientX: 200, clientY: y })
        main.dispatchEvent(
          new TouchEvent(y === 200 ? 'touchstart' : 'touchmove', { touches: [touch], bubbles: true, cancelable: true }),
        )
      }
    })
    await page.locator('[data-pull-indicator]').waitFor()
    await page.evaluate(() =>
      document.getElementById('main')!.dispatchEvent(new TouchEvent('touchend', { touches: [], bubbles: true })),
    )
    await page.locator('[data-pull-indicator]').waitFor({ state: 'detached' })
    const refetched = (await env.ds.dev.requests({ method: 'GET' })).map((r) => r.path)
    assert.ok(refetched.includes('/api/v1/projects'), `refetched: ${refetched.join(', ')}`)
    await context.close()
  })

  it('asks for a Gitea reconnection until dismissed for this page load', async () => {
    const { page, context } = await env.browser.newPage({ viewport: WIDE })
    await signInThroughApi(page, users.developer2, { baseUrl: env.ds.url, path: '/notifications' })
    const banner = page.locator('[data-gitea-banner]')
    await banner.waitFor()
    assert.match(await banner.innerText(), /Your Gitea connection expired\. Reconnect to keep making changes\./)
    assert.equal(await banner.getByRole('link', { name: 'Reconnect' }).getAttribute('href'), '/settings/gitea')
    await banner.getByRole('button', { name: 'Dismiss' }).click()
    await banner.waitFor({ state: 'detached' })
    await page.reload()
    await banner.waitFor()
    await context.close()
  })

  it('gives a user without client access no Home, Clients or Servers, with My work first', async () => {
    const { page, context } = await env.browser.newPage({ viewport: WIDE })
    await signInWithForm(page, env.ds.url, users.readOnly.username, { query: '?redirect=/notifications' })
    assert.equal(pathOf(page), '/notifications')
    const nav = page.getByRole('navigation', { name: 'Main' })
    await nav.getByRole('link', { name: /^Inbox/ }).waitFor()
    const labels = await labelsIn(page, 'nav[aria-label="Main"]')
    // Nothing to create: Search alone, then My work.
    assert.deepEqual(labels.slice(0, 2), ['Search Ctrl K', 'My work'])
    for (const hidden of ['Home', 'Clients', 'Servers']) assert.ok(!labels.includes(hidden), `${hidden} is hidden`)
    assert.equal(await nav.getByRole('button', { name: 'Clients' }).count(), 0)
    await shot(page, 'frame-1440-no-client-access')

    await page.setViewportSize(NARROW)
    const tabs = page.getByRole('navigation', { name: 'Tabs' })
    await tabs.waitFor()
    const tabKeys = await tabs.locator('[data-tab]').evaluateAll((els) => els.map((e) => e.getAttribute('data-tab')))
    assert.deepEqual(tabKeys, ['work', 'status', 'incidents', 'more'])
    await tabs.getByRole('button', { name: 'More' }).click()
    const sheet = page.getByRole('dialog', { name: 'More' })
    assert.deepEqual(
      await sheet.locator('[data-more-item]').evaluateAll((els) => els.map((e) => e.getAttribute('data-more-item'))),
      ['projects', 'inbox', 'settings'],
    )
    await context.close()
  })

  it('shows the settings sections with the way back inside Settings', async () => {
    const { page, context } = await env.browser.newPage({ viewport: WIDE })
    await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: '/notifications?unread=1' })
    await page.getByRole('navigation', { name: 'Main' }).waitFor()
    // An in-app move, as a link would make it.
    await page.evaluate(() => {
      history.pushState({}, '', '/settings/notifications')
      dispatchEvent(new PopStateEvent('popstate'))
    })
    const sections = page.getByRole('navigation', { name: 'Settings sections' })
    await sections.waitFor()
    assert.deepEqual(await sections.getByRole('heading').allInnerTexts(), ['Account', 'Company'])
    assert.deepEqual(await sections.getByRole('link').allInnerTexts(), [
      'Profile',
      'Notifications',
      'Gitea',
      'General',
      'Team',
      'Roles',
      'Alerts',
      'Maintenance',
      'Catalog',
      'About',
    ])
    assert.equal(await sections.getByRole('link', { name: 'Notifications' }).getAttribute('aria-current'), 'page')
    assert.equal(await page.getByRole('link', { name: 'Back to app' }).getAttribute('href'), '/notifications?unread=1')
    await shot(page, 'frame-1440-settings')
    await context.close()
  })

  it('puts an opened project that is neither favourite nor recent first, expanded', async () => {
    const { page, context } = await env.browser.newPage({ viewport: WIDE })
    const tokens = await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: '/notifications' })
    const list = await call<{ data: { id: string; name: string }[] }>(env.ds.url, '/projects', { token: tokens.access_token })
    const portal = list.body.data.find((p) => p.name === 'Patient portal')!
    await page.goto(`${env.ds.url}/projects/${portal.id}`)
    const rows = page.locator('[data-project-row]')
    await page.locator(`[data-project-row="${portal.id}"]`).waitFor()
    assert.equal(await rows.first().getAttribute('data-project-row'), portal.id)
    assert.equal(await page.getByRole('button', { name: 'Show pages of Patient portal' }).getAttribute('aria-expanded'), 'true')
    assert.ok(await rows.first().getByRole('link', { name: 'Overview' }).isVisible())
    await shot(page, 'frame-1440-project')
    await context.close()
  })
})
