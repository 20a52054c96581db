// Home for the owner and My work for someone without project access, at 1440 and 390 px.
import assert from 'node:assert/strict'
import { after, before, describe, it } from 'node:test'
import type { Page } from 'playwright-core'
import {
  type LaunchedBrowser,
  type StartedDevserver,
  launchBrowser,
  signInThroughApi,
  startDevserver,
  users,
} from '../lib/index.ts'
import { pathOf, seriousViolations, shot } from './frame-support.ts'

const WIDE = { width: 1440, height: 900 }
const NARROW = { width: 390, height: 844 }

const section = (page: Page, title: string) =>
  page.locator('section').filter({ has: page.getByRole('heading', { name: title, exact: true }) })

describe('home and my work', () => {
  let ds: StartedDevserver
  let browser: LaunchedBrowser

  before(async () => {
    ;[ds, browser] = await Promise.all([startDevserver(), launchBrowser()])
    // Rory becomes a sales member: clients and proposals, no projects and no status page.
    const state = (await (await fetch(`${ds.url}/__dev/state`)).json()) as {
      users: { id: string; username: string }[]
      roles: {
        id: string
        company_id: string
        name: string
        permissions: string[]
        color: string
        gitea_team_id: null
        position: number
        is_system: boolean
      }[]
      memberships: { user_id: string; company_id: string; role_ids: string[] }[]
    }
    const rory = state.users.find((u) => u.username === 'rory')!
    const m = state.memberships.find((x) => x.user_id === rory.id)!
    state.roles.push({
      id: 'a0000000-0000-4000-a000-000000000001',
      company_id: m.company_id,
      name: 'Sales',
      color: '#0ea5e9',
      permissions: ['clients.read', 'proposals.read'],
      gitea_team_id: null,
      position: 5,
      is_system: false,
    })
    m.role_ids = ['a0000000-0000-4000-a000-000000000001']
    const res = await fetch(`${ds.url}/__dev/reset`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ state }),
    })
    assert.equal(res.status, 200)
  })
  after(async () => {
    await browser?.close()
    await ds?.stop()
  })

  it('greets the owner on Home with due issues, work, follow-ups, CI and projects', async () => {
    const { page, context } = await browser.newPage({ viewport: WIDE })
    await signInThroughApi(page, users.owner, { baseUrl: ds.url, path: '/' })
    const heading = page.locator('[data-page-heading]')
    await heading.waitFor()
    const hour = await page.evaluate(() => new Date().getHours())
    assert.equal(await heading.innerText(), hour < 12 ? 'Good morning' : hour < 18 ? 'Good afternoon' : 'Good evening')
    assert.match(await page.locator('[data-today]').innerText(), /^[A-Z][a-z]+day,? \d{1,2} [A-Z][a-z]+$/)
    await page.waitForFunction(() => document.title === 'Home · Quillbank')

    const overdue = section(page, 'Overdue')
    await overdue.locator('li').first().waitFor()
    assert.equal(await overdue.locator('li').count(), 5)
    assert.match(
      await overdue.locator('li').first().innerText(),
      /design-system\s+#12\s+Button focus ring fails contrast\s+High\s+Overdue, due/,
    )
    assert.equal(await overdue.locator('[data-count]').innerText(), '5')
    // Overdue and due rows open the issue in its project's work items.
    assert.match((await overdue.locator('li a').first().getAttribute('href'))!, /^\/projects\/[0-9a-f-]+\/work\?issue=[^:]+:12$/)

    const week = section(page, 'Due this week')
    await week.getByText('Today').waitFor()
    const weekRows = await week.locator('li').allInnerTexts()
    assert.equal(weekRows.length, 5)
    assert.match(weekRows[0]!, /storefront\s+#227\s+Product images load slowly on mobile/)

    const assigned = section(page, 'Assigned to me')
    await assigned.locator('[data-work-row]').first().waitFor()
    assert.ok((await assigned.locator('[data-work-row]').count()) >= 8)
    // The owner can write issues: an issue row opens the issue sheet in the app.
    const row218 = assigned.locator('[data-work-row="acme/storefront#218"]')
    assert.equal(await row218.evaluate((el) => el.tagName), 'BUTTON')
    const review = section(page, 'Waiting for my review')
    assert.equal(await review.locator('[data-count]').innerText(), '4')
    assert.equal(await section(page, 'My pull requests').locator('[data-work-row]').count(), 2)
    assert.equal(await section(page, 'Due soon').count(), 0)

    const follow = section(page, 'Follow-ups')
    await follow.locator('li').first().waitFor()
    assert.deepEqual(
      (await follow.locator('li').allInnerTexts()).map((t) => t.split('\n')[0]),
      ['Fjord Coffee Roasters', 'Bramble & Finch', 'Northgate Dental'],
    )
    assert.match(await follow.locator('li').nth(2).innerText(), /Next action due/)

    const ciBlock = section(page, 'CI on main')
    await ciBlock.getByRole('link', { name: 'Open CI run 412' }).waitFor()
    assert.match(await ciBlock.locator('li').first().innerText(), /Acme storefront\s+acme\/storefront · CI\s+Failed #412/)
    assert.match(await ciBlock.innerText(), /running\s+Failed #31/)

    const projects = section(page, 'Projects')
    await projects.locator('[data-counts]').first().getByText(/open$/).waitFor()
    assert.equal(await projects.locator('[data-project]').count(), 8)
    assert.match(await projects.locator('[data-project="Acme storefront"]').innerText(), /9 open\s+10%/)
    await projects.locator('[data-project="Appointment booking"]').getByText('No issues yet').waitFor()
    assert.equal(await projects.getByRole('img', { name: '10% of issues closed' }).count(), 1)

    await shot(page, 'work-home-1440')
    assert.deepEqual(await seriousViolations(page), [])
    assert.match(await row218.innerText(), /Urgent/)
    const saved = await ds.dev.state()
    await row218.click()
    await page.getByRole('dialog').getByText('Checkout fails for gift cards with a zero balance').first().waitFor()
    assert.equal(new URL(page.url()).pathname, '/')
    // A change in the sheet shows on the row at once, not on the next refresh.
    await page.getByRole('dialog').getByRole('button', { name: 'Edit', exact: true }).click()
    await page.locator('#issue-edit-priority').selectOption('low')
    await page.getByRole('button', { name: 'Save changes' }).click()
    await page.getByText('Issue updated').waitFor()
    await page.keyboard.press('Escape')
    await page.getByRole('dialog').waitFor({ state: 'detached' })
    await row218.getByText('Low').first().waitFor({ timeout: 3_000 })
    await context.close()
    // The other tests read the priority as it was.
    await ds.dev.reset({ state: saved })
  })

  it('keeps its place while the data arrives: the placeholders take the room of the rows', async () => {
    const { page, context } = await browser.newPage({ viewport: { width: 1280, height: 800 } })
    await page.addInitScript(() => {
      const w = window as unknown as { __shift: number }
      w.__shift = 0
      new PerformanceObserver((list) => {
        for (const e of list.getEntries() as unknown as { value: number; hadRecentInput: boolean }[])
          if (!e.hadRecentInput) w.__shift += e.value
      }).observe({ type: 'layout-shift', buffered: true })
    })
    try {
      // Slow enough that the placeholders are on screen first.
      for (const path of ['/api/v1/issues', '/api/v1/me/work', '/api/v1/hit-list', '/api/v1/ci/status', '/api/v1/projects'])
        await ds.dev.delay({ path, ms: 600 })
      await signInThroughApi(page, users.owner, { baseUrl: ds.url, path: '/' })
      await page.getByRole('status', { name: 'Loading overdue' }).waitFor()
      await section(page, 'Projects').locator('[data-counts]').first().getByText(/open$/).waitFor()
      await page.waitForLoadState('networkidle')
    } finally {
      await ds.dev.clearDelays()
    }
    const shift = await page.evaluate(() => (window as unknown as { __shift: number }).__shift)
    assert.ok(shift <= 0.05, `cumulative layout shift ${shift.toFixed(3)}`)
    await context.close()
  })

  it('at 390 px stacks the sections and shows work rows as tiles', async () => {
    const { page, context } = await browser.newPage({ viewport: NARROW })
    await signInThroughApi(page, users.owner, { baseUrl: ds.url, path: '/' })
    const assigned = section(page, 'Assigned to me')
    await assigned.locator('[data-work-row]').first().waitFor()
    const row = assigned.locator('[data-work-row="acme/storefront#218"]')
    assert.match(await row.innerText(), /Checkout fails for gift cards with a zero balance\s+acme\/storefront #218\s+Urgent/)
    await shot(page, 'work-home-390')
    await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight))
    await section(page, 'Projects')
      .locator('[data-counts]')
      .last()
      .getByText(/open$|No issues yet/)
      .waitFor()
    await shot(page, 'work-home-390-end')
    await context.close()
  })

  it('a failed load shows the reach-error text and Try again loads it', async () => {
    const { page, context } = await browser.newPage({ viewport: WIDE })
    await ds.dev.fail({ path: '/api/v1/me/work', status: 502, count: 1 })
    await signInThroughApi(page, users.owner, { baseUrl: ds.url, path: '/work' })
    await page.getByRole('heading', { name: 'My work', level: 1 }).waitFor()
    const alert = page.getByRole('alert')
    await alert.getByText('Could not reach Gitea. Try again in a moment.').waitFor()
    await alert.getByRole('button', { name: 'Try again' }).click()
    await section(page, 'Due soon').locator('[data-work-row]').first().waitFor()
    assert.equal(await page.getByText('Issues and pull requests across your projects that need you.').count(), 1)
    await shot(page, 'work-my-work-owner-1440')
    await context.close()
  })

  it('with the Gitea account to reconnect, reviews show only the connect link while issues still list', async () => {
    const { page, context } = await browser.newPage({ viewport: WIDE })
    await signInThroughApi(page, users.developer2, { baseUrl: ds.url, path: '/' })
    await section(page, 'Assigned to me').locator('[data-work-row]').first().waitFor()
    const review = section(page, 'Waiting for my review')
    await review.getByRole('link', { name: 'Connect your Gitea account to see pull requests' }).waitFor()
    assert.deepEqual([await review.locator('[data-work-row]').count(), await review.locator('[data-count]').count()], [0, 0])
    await context.close()
  })

  it('someone without projects.read lands on My work, with the connect link for pull requests', async () => {
    for (const viewport of [WIDE, NARROW]) {
      const { page, context } = await browser.newPage({ viewport })
      await signInThroughApi(page, users.readOnly, { baseUrl: ds.url, path: '/' })
      await page.getByRole('heading', { name: 'My work', level: 1 }).waitFor()
      assert.equal(pathOf(page), '/work')
      await section(page, 'Assigned to me').getByText('Nothing is assigned to you.').waitFor()
      await section(page, 'Due soon').getByText('Nothing is due in the next few days.').waitFor()
      for (const title of ['Waiting for my review', 'My pull requests']) {
        const link = section(page, title).getByRole('link', { name: 'Connect your Gitea account to see pull requests' })
        assert.equal(await link.getAttribute('href'), '/settings/gitea')
        assert.equal(await section(page, title).locator('[data-count]').count(), 0)
      }
      await shot(page, `work-my-work-${viewport.width}`)
      if (viewport === WIDE) assert.deepEqual(await seriousViolations(page), [])
      await context.close()
    }
  })
})
