import assert from 'node:assert/strict'
import { beforeEach, describe, it } from 'node:test'
import type { Page } from 'playwright-core'
import { call, signInThroughApi, users } from '../lib/index.ts'
import { serverAndBrowser } from './frame-support.ts'

const GITEA = 'https://git.brightforge.example'
const PR_TITLE = 'dmitri requested your review on acme/storefront#231'
const WIDE = { width: 1440, height: 900 }
const NARROW = { width: 390, height: 844 }

const env = serverAndBrowser()
beforeEach(async () => {
  await env.ds.dev.reset()
  await env.ds.dev.clearFaults()
})

async function open(user: (typeof users)[keyof typeof users], path: string, viewport = WIDE) {
  const { page, context } = await env.browser.newPage({ viewport })
  // Gitea is not on this machine; its pages answer with a stand-in.
  await context.route(`${GITEA}/**`, (route) =>
    route.fulfill({ status: 200, contentType: 'text/html', body: '<title>Gitea</title>' }),
  )
  await signInThroughApi(page, user, { baseUrl: env.ds.url, path })
  return { page, context }
}

const rows = (page: Page) => page.locator('main [data-notification-row]')
const bell = (page: Page) => page.locator('[data-notification-bell]')
const panel = (page: Page) => page.getByRole('dialog').filter({ has: page.getByRole('heading', { name: 'Notifications' }) })

async function rowCount(page: Page, n: number) {
  await page.waitForFunction((want) => document.querySelectorAll('main [data-notification-row]').length === want, n)
}

describe('inbox and bell', () => {
  it('show the counts, filters, pages and empty states', async () => {
    const { page, context } = await open(users.owner, '/notifications')
    await rowCount(page, 20)
    assert.match((await page.locator('[data-nav="inbox"] [data-count]').textContent()) ?? '', /^\s*12\s+unread/)
    assert.equal(await page.locator('main [data-notification-row][data-unread="true"]').count(), 12)
    assert.equal(await page.title(), 'Notifications · Quillbank')

    // 26 notifications make two pages.
    const pages = page.getByRole('navigation', { name: 'Pages' })
    assert.deepEqual(
      await pages
        .getByRole('button', { name: /^Page \d+$/ })
        .allTextContents()
        .then((t) => t.map((s) => s.trim())),
      ['1', '2'],
    )
    await pages.getByRole('button', { name: 'Page 2' }).click()
    await page.waitForURL(/\?page=2$/)
    await rowCount(page, 6)

    // A filter goes back to page 1 and leaves its default out of the address.
    await page.getByRole('tab', { name: 'Unread' }).click()
    await page.waitForURL(/\/notifications\?filter=unread$/)
    await rowCount(page, 12)
    assert.equal(await pages.count(), 0)
    await page.getByLabel('Filter by source').selectOption('gitea')
    await page.waitForURL(/filter=unread&source=gitea$/)
    await rowCount(page, 6)
    assert.deepEqual([...new Set(await rows(page).locator('span.rounded.border').allTextContents())], ['Gitea'])
    await page.getByRole('tab', { name: 'All' }).click()
    await page.waitForURL(/\/notifications\?source=gitea$/)

    // Everything read: the Unread tab has nothing, and clearing the filters brings the list back.
    await page.getByRole('button', { name: 'Mark all read' }).click()
    await page.waitForFunction(() => document.querySelectorAll('main [data-notification-row][data-unread="true"]').length === 0)
    await page.getByRole('tab', { name: 'Unread' }).click()
    await page.getByRole('heading', { name: 'Nothing matches' }).waitFor()
    assert.ok(await page.getByText('No notifications match these filters.').isVisible())
    await page.getByRole('button', { name: 'Clear filters' }).click()
    await page.waitForURL(/\/notifications$/)
    await rowCount(page, 20)
    await context.close()

    // The bell on a narrow screen: the badge stops at "9+".
    await env.ds.dev.reset()
    const narrow = await open(users.owner, '/notifications', NARROW)
    await bell(narrow.page)
      .and(narrow.page.getByRole('button', { name: 'Notifications, 12 unread' }))
      .waitFor()
    assert.equal((await narrow.page.locator('[data-bell-badge]').textContent())?.trim(), '9+')
    await bell(narrow.page).click()
    await panel(narrow.page).locator('[data-notification-row]').nth(9).waitFor()
    assert.equal(await panel(narrow.page).locator('[data-notification-row]').count(), 10)
    // Narrow rows drop the body; unread ones can be marked read on their own.
    await narrow.page.keyboard.press('Escape')
    await panel(narrow.page).waitFor({ state: 'detached' })
    assert.equal(await narrow.page.getByText('Cache product images at the edge').count(), 0)
    assert.equal(await narrow.page.getByRole('button', { name: /^Mark as read: / }).count(), 12)
    await bell(narrow.page).click()
    await panel(narrow.page).getByRole('link', { name: 'See all' }).waitFor()
    await narrow.context.close()
  })

  it('says "You\'re all caught up" without notifications, with the Gitea note when Gitea is connected', async () => {
    await env.ds.dev.patchUser('rory', { gitea: { connected: true, login: 'rory' } })
    const { page, context } = await open(users.readOnly, '/notifications')
    await page.getByRole('heading', { name: "You're all caught up" }).waitFor()
    assert.ok(await page.getByText('New notifications show up here as they arrive.').isVisible())
    assert.ok(await page.getByText('Gitea notifications appear after you reconnect Gitea with notification access.').isVisible())
    assert.ok(await page.getByRole('button', { name: 'Mark all read' }).isDisabled())
    // The note is about Gitea: with the Dashboard source it goes.
    await page.getByLabel('Filter by source').selectOption('dashboard')
    await page.getByRole('heading', { name: 'Nothing matches' }).waitFor()
    assert.equal(await page.locator('[data-gitea-note]').count(), 0)
    await context.close()
  })

  it('marks one read and all read, and says so when the server refuses', async () => {
    const { page, context } = await open(users.owner, '/notifications', NARROW)
    const first = page.getByRole('button', { name: 'Mark as read: Shop homepage is down' })
    await first.click()
    await first.waitFor({ state: 'detached' })
    await page.getByRole('button', { name: 'Notifications, 11 unread' }).waitFor()
    assert.equal(await page.locator('main [data-notification-row][data-unread="true"]').count(), 11)

    await env.ds.dev.fail({ path: '/api/v1/notifications/*/read', status: 500, error: 'The inbox is resting.' })
    await page.getByRole('button', { name: `Mark as read: ${PR_TITLE}` }).click()
    const toast = page.locator('[data-sonner-toast]').filter({ hasText: 'Could not mark as read' })
    await toast.waitFor()
    assert.match((await toast.textContent()) ?? '', /The inbox is resting\./)
    assert.equal(await page.getByRole('button', { name: `Mark as read: ${PR_TITLE}` }).count(), 1)

    await env.ds.dev.fail({ path: '/api/v1/notifications/read-all', status: 503, error: 'Try again in a minute.' })
    await page.getByRole('button', { name: 'Mark all read' }).click()
    const allToast = page.locator('[data-sonner-toast]').filter({ hasText: 'Could not mark notifications read' })
    await allToast.waitFor()
    assert.match((await allToast.textContent()) ?? '', /Try again in a minute\./)
    assert.equal(await page.locator('main [data-notification-row][data-unread="true"]').count(), 11)

    await page.getByRole('button', { name: 'Mark all read' }).click()
    await page.getByRole('button', { name: 'Notifications', exact: true }).waitFor()
    await page.waitForFunction(() => document.querySelectorAll('main [data-notification-row][data-unread="true"]').length === 0)
    assert.ok(await page.getByRole('button', { name: 'Mark all read' }).isDisabled())
    await bell(page).click()
    await panel(page).getByRole('button', { name: 'Mark all read' }).waitFor()
    assert.ok(await panel(page).getByRole('button', { name: 'Mark all read' }).isDisabled())
    await context.close()
  })

  it('marks all read from the bell and reports a failure there', async () => {
    const { page, context } = await open(users.owner, '/settings/notifications', NARROW)
    await bell(page).click()
    await panel(page).locator('[data-notification-row][data-unread="true"]').first().waitFor()
    await env.ds.dev.fail({ path: '/api/v1/notifications/read-all', status: 500, error: 'Not now.' })
    await panel(page).getByRole('button', { name: 'Mark all read' }).click()
    await page
      .locator('[data-sonner-toast]')
      .filter({ hasText: 'Could not mark notifications read' })
      .filter({ hasText: 'Not now.' })
      .waitFor()
    await panel(page).getByRole('button', { name: 'Mark all read' }).click()
    await page.waitForFunction(
      () => document.querySelectorAll('[role="dialog"] [data-notification-row][data-unread="true"]').length === 0,
    )
    assert.equal(await page.getByRole('button', { name: 'Notifications', exact: true }).count(), 1)
    const { body } = await call<{ data: { count: number } }>(env.ds.url, '/notifications/unread-count', {
      token: (await signInThroughApi(env.ds.url, users.owner)).access_token,
    })
    assert.equal(body.data.count, 0)
    await context.close()
  })

  it('opens a Gitea pull request in the app from the reading pane, and in Gitea from the bell', async () => {
    const { access_token } = await signInThroughApi(env.ds.url, users.owner)
    const projects = await call<{ data: { repos: { id: string; full_name: string }[] }[] }>(env.ds.url, '/projects', {
      token: access_token,
    })
    const repo = projects.body.data.flatMap((p) => p.repos).find((r) => r.full_name === 'acme/storefront')
    assert.ok(repo, 'the seed has acme/storefront')

    const wide = await open(users.owner, '/notifications')
    await wide.page.getByRole('heading', { name: 'Select a notification' }).waitFor()
    await rows(wide.page).filter({ hasText: PR_TITLE }).click()
    const pane = wide.page.getByRole('complementary', { name: 'Notification details' })
    await pane.getByRole('heading', { name: PR_TITLE }).waitFor()
    // Selecting marks it read.
    await wide.page.waitForFunction(
      (t) =>
        [...document.querySelectorAll('main [data-notification-row]')].some(
          (r) => r.textContent?.includes(t) && r.getAttribute('data-unread') === 'false',
        ),
      PR_TITLE,
    )
    await pane.getByRole('link', { name: 'Open pull request' }).click()
    await wide.page.waitForURL(new RegExp(`/pulls/${repo.id}/231$`))
    await wide.context.close()

    const narrow = await open(users.owner, '/notifications', NARROW)
    await bell(narrow.page).click()
    const popup = narrow.context.waitForEvent('page')
    await panel(narrow.page).locator('[data-notification-row]').filter({ hasText: PR_TITLE }).click()
    const gitea = await popup
    await gitea.waitForURL(`${GITEA}/acme/storefront/pulls/231`)
    // The panel closed and the app stayed where it was.
    await panel(narrow.page).waitFor({ state: 'detached' })
    assert.match(narrow.page.url(), /\/notifications$/)
    await narrow.context.close()
  })

  it('on a middle width, a row opens its page instead of selecting it', async () => {
    const { page, context } = await open(users.owner, '/notifications', { width: 800, height: 900 })
    await rows(page).filter({ hasText: 'Sprint 14 started in Acme storefront' }).click()
    await page.waitForURL(/\/projects\/[^/]+\/sprints$/)
    await context.close()
  })
})
