// The project space and the project list at 1440 and 390 px: opening a project from the sidebar and the list,
// a missing project, the list's filters in the URL.
import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import { signInThroughApi, users } from '../lib/index.ts'
import { pathOf, serverAndBrowser, seriousViolations, shot } from './frame-support.ts'

const WIDE = { width: 1440, height: 900 }
const NARROW = { width: 390, height: 844 }

describe('projects', () => {
  const env = serverAndBrowser()

  it('opens a project from the sidebar: header, notes, repositories with their latest runs, sections', async () => {
    const { page, context } = await env.browser.newPage({ viewport: WIDE })
    await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: '/notifications' })
    const nav = page.getByRole('navigation', { name: 'Main' })
    await nav.getByRole('link', { name: 'Acme storefront' }).click()
    await page.waitForURL(/\/projects\/[0-9a-f-]{36}$/)
    const heading = page.locator('h1[data-page-heading]')
    await heading.getByText('Acme storefront').waitFor()
    await page.waitForFunction(() => document.title.startsWith('Acme storefront'))
    assert.equal(await page.locator('[data-section-label]').innerText(), 'Overview')
    assert.equal(await page.locator('[data-back-link]').innerText(), 'Projects')
    assert.equal(await page.locator('[data-client]').innerText(), 'Acme Outdoor')
    assert.equal(await page.locator('[data-repo-count]').innerText(), '2 repositories')
    assert.equal(await page.locator('[data-role]').innerText(), 'PM')
    assert.equal(
      await page.locator('[data-notes]').innerText(),
      'Headless shop and its API.\nRelease train every second Tuesday.',
    )
    await page.locator('[data-project-overview]').waitFor()
    // The star in the header is the same favourite as the sidebar's.
    assert.equal(await page.getByRole('button', { name: 'Remove Acme storefront from favourites' }).count(), 2)
    // The sidebar draws the sections on wide screens; the current project is expanded there.
    const row = nav.locator('[data-project-row]').filter({ hasText: 'Acme storefront' })
    assert.equal(await row.getByRole('link', { name: 'Overview' }).getAttribute('aria-current'), 'page')
    // The repositories with their latest runs are a section of their own.
    await row.getByRole('link', { name: 'Repositories' }).click()
    await page.locator('[data-repo-section]').first().waitFor()
    assert.equal(await page.locator('[data-section-label]').innerText(), 'Repositories')
    assert.deepEqual(
      await page.locator('[data-repo-section]').evaluateAll((els) => els.map((e) => e.getAttribute('data-repo-section'))),
      ['acme/storefront', 'acme/storefront-api'],
    )
    assert.equal(await page.getByRole('navigation', { name: 'Project sections' }).isVisible(), false)
    await page.getByRole('button', { name: 'Project actions' }).click()
    assert.deepEqual(await page.getByRole('menuitem').allInnerTexts(), ['Settings', 'Delete'])
    await page.keyboard.press('Escape')
    await shot(page, 'projects-space-1440')
    assert.deepEqual(await seriousViolations(page), [])
    await context.close()
  })

  it('at 390 px shows the sections as chips and keeps the kanban project without Sprints', async () => {
    const { page, context } = await env.browser.newPage({ viewport: NARROW })
    await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: '/projects' })
    const rows = page.locator('[data-project-rows]')
    await rows.locator('[data-project]').first().waitFor()
    assert.match(
      await rows.locator('[data-project="Acme storefront"]').innerText(),
      /Acme storefront\s+Acme Outdoor · 2 repos · 1 failing/,
    )
    assert.match(await rows.locator('[data-project="Patient portal"]').innerText(), /Greenleaf Clinics · 1 repo$/)
    await shot(page, 'projects-list-390')
    await rows.getByRole('link', { name: 'Acme mobile app' }).click()
    await page.waitForURL(/\/projects\/[0-9a-f-]{36}$/)
    const chips = page.getByRole('navigation', { name: 'Project sections' })
    await chips.waitFor()
    assert.deepEqual(await chips.locator('li').allInnerTexts(), [
      'Overview',
      'Board',
      'Work items',
      'Labels',
      'Repositories',
      'Settings',
    ])
    assert.equal(await chips.getByRole('link', { name: 'Overview' }).getAttribute('aria-current'), 'page')
    assert.ok(await page.locator('[data-mobile-nav-bar]').getByText('Projects').isVisible())
    await shot(page, 'projects-space-390')
    await context.close()
  })

  it('shows a missing project as not found, with the way back to the list', async () => {
    const { page, context } = await env.browser.newPage({ viewport: WIDE })
    await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: '/projects/00000000-0000-4000-a000-000000000000' })
    await page.getByRole('heading', { name: 'Project not found' }).waitFor()
    assert.ok(await page.getByText('It may have been deleted, or you do not have access to it.').isVisible())
    await page.getByRole('link', { name: 'Back to projects' }).click()
    await page.waitForURL((u) => u.pathname === '/projects')
    assert.equal(pathOf(page), '/projects')
    await context.close()
  })

  it('replaces the old section query with the section path', async () => {
    const { page, context } = await env.browser.newPage({ viewport: WIDE })
    const tokens = await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: '/notifications' })
    const list = (await (
      await fetch(`${env.ds.url}/api/v1/projects`, { headers: { authorization: `Bearer ${tokens.access_token}` } })
    ).json()) as { data: { id: string; name: string }[] }
    const portal = list.data.find((p) => p.name === 'Patient portal')!
    await page.goto(`${env.ds.url}/projects/${portal.id}?section=issues&tab=x`)
    await page.waitForURL((u) => u.pathname === `/projects/${portal.id}/work`)
    assert.equal(new URL(page.url()).search, '?tab=x')
    await context.close()
  })

  it('lists projects with their runs and keeps the search, kind and client in the URL', async () => {
    const { page, context } = await env.browser.newPage({ viewport: WIDE })
    await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: '/projects' })
    const table = page.locator('[data-project-table]')
    await table.locator('[data-project]').first().waitFor()
    assert.equal(await table.locator('tbody tr').count(), 8)
    const store = table.locator('[data-project="Acme storefront"]')
    assert.match(await store.innerText(), /Acme storefront\s+Acme Outdoor\s+2\s+Failure\s+.*ago\s+1/)
    assert.equal(
      await store
        .locator('[data-failing]')
        .getAttribute('class')
        .then((c) => /text-destructive/.test(c ?? '')),
      true,
    )
    await shot(page, 'projects-list-1440')
    assert.deepEqual(await seriousViolations(page), [])

    await page.getByPlaceholder('Search project or client').fill('  acme ')
    await page.waitForURL((u) => u.searchParams.get('q') === 'acme')
    assert.deepEqual(await table.locator('[data-project]').evaluateAll((els) => els.map((e) => e.getAttribute('data-project'))), [
      'Acme mobile app',
      'Acme storefront',
    ])
    await page.getByRole('button', { name: 'Internal', exact: true }).click()
    await page.waitForURL((u) => u.searchParams.get('kind') === 'internal')
    await page.getByRole('heading', { name: 'No matching projects' }).waitFor()
    await page.getByRole('button', { name: 'Clear filters' }).click()
    await page.waitForURL((u) => u.search === '')
    assert.equal(await page.getByPlaceholder('Search project or client').inputValue(), '')

    const clientId = await page.locator('#project-client option', { hasText: 'Greenleaf' }).first().getAttribute('value')
    await page.locator('#project-client').selectOption(clientId!)
    await page.waitForURL((u) => u.searchParams.get('client') === clientId)
    await table.locator('[data-project="Patient portal"]').waitFor()
    assert.equal(await table.locator('tbody tr').count(), 2)
    // A reload keeps the filter; a row opens its project.
    await page.reload()
    await table.locator('[data-project="Appointment booking"]').waitFor()
    assert.equal(await page.locator('#project-client').inputValue(), clientId)
    await table.locator('[data-project="Patient portal"] td').nth(2).click()
    await page.waitForURL(/\/projects\/[0-9a-f-]{36}$/)
    await page.locator('h1[data-page-heading]').getByText('Patient portal').waitFor()
    await context.close()
  })

  it('reads kind=internal as all for a caller who does not see every client', async () => {
    const { page, context } = await env.browser.newPage({ viewport: WIDE })
    await signInThroughApi(page, users.developer, { baseUrl: env.ds.url, path: '/projects?kind=internal' })
    const table = page.locator('[data-project-table]')
    await table.locator('[data-project]').first().waitFor()
    assert.ok((await table.locator('[data-project]').count()) > 1)
    assert.ok(await table.locator('[data-project="Acme storefront"]').isVisible())
    assert.equal(await page.getByRole('group', { name: 'Kind' }).count(), 0)
    await context.close()
  })

  it('builds only the rows near the screen of a long list, and keyboard, screen reader and scrolling still reach every row', async () => {
    await env.ds.dev.reset('projects-scale')
    try {
      for (const [viewport, list, rowStops] of [
        [WIDE, '[data-project-table]', 3],
        [NARROW, '[data-project-rows]', 2],
      ] as const) {
        const { page, context } = await env.browser.newPage({ viewport })
        await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: '/projects' })
        const rows = page.locator(`${list} [data-project]`)
        await rows.first().waitFor()
        const built = await rows.count()
        assert.ok(built > 10 && built < 60, `${built} rows built`)
        if (list === '[data-project-table]') {
          const count = Number(await page.locator(list).getAttribute('aria-rowcount'))
          assert.ok(count > 300, `aria-rowcount ${count}`)
          assert.equal(await rows.first().getAttribute('aria-rowindex'), '2')
        } else {
          assert.ok(Number(await rows.first().getAttribute('aria-setsize')) > 300)
        }
        // Scrolled to the end: the last rows are built, and the screen never shows an empty gap.
        await page.evaluate(() => {
          const col = document.querySelector<HTMLElement>('[data-page-column]')
          const s = col && getComputedStyle(col).overflowY === 'auto' ? col : document.scrollingElement!
          s.scrollTop = s.scrollHeight
        })
        await page.waitForFunction((sel) => {
          const last = [...document.querySelectorAll(`${sel} [data-row-index]`)].at(-1)
          const rowCount = document.querySelector(sel)!.getAttribute('aria-rowcount')
          const size = rowCount ? Number(rowCount) - 1 : Number(last?.getAttribute('aria-setsize'))
          return !!last && Number(last.getAttribute('data-row-index')) === size - 1
        }, list)
        assert.ok(await rows.last().isVisible())
        // Tab from the first row walks on through rows that were not built when it started.
        await page.evaluate(() => {
          const col = document.querySelector<HTMLElement>('[data-page-column]')
          const s = col && getComputedStyle(col).overflowY === 'auto' ? col : document.scrollingElement!
          s.scrollTop = 0
        })
        await page.locator(`${list} [data-row-index="0"] a`).first().focus()
        for (let i = 0; i < 80 * rowStops; i++) await page.keyboard.press('Tab')
        const at = await page.evaluate(() =>
          Number(document.activeElement?.closest('[data-row-index]')?.getAttribute('data-row-index') ?? -1),
        )
        assert.ok(at >= 75, `focus on row ${at}`)
        for (let i = 0; i < 20 * rowStops; i++) await page.keyboard.press('Shift+Tab')
        const back = await page.evaluate(() =>
          Number(document.activeElement?.closest('[data-row-index]')?.getAttribute('data-row-index') ?? -1),
        )
        assert.ok(back >= 50 && back < at, `focus back on row ${back}`)
        if (viewport === WIDE) assert.deepEqual(await seriousViolations(page), [])
        await context.close()
      }
    } finally {
      await env.ds.dev.reset('seed')
    }
  })
})
