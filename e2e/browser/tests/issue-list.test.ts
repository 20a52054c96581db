// The issue list of a project's Work items: filters in the address, paging, saved views across a reload, the
// issue sheet from a row and by link, the Labels section's links, kanban projects without sprints.
import assert from 'node:assert/strict'
import { beforeEach, describe, it } from 'node:test'
import type { Page } from 'playwright-core'
import { signInThroughApi, users } from '../lib/index.ts'
import { serverAndBrowser, seriousViolations, shot } from './frame-support.ts'

const WIDE = { width: 1440, height: 900 }
const NARROW = { width: 390, height: 844 }
const GITEA = 'https://git.brightforge.example'

const env = serverAndBrowser({ fixture: 'issues-scale' })
beforeEach(async () => {
  await env.ds.dev.reset('issues-scale')
})

async function project(name: string): Promise<{ id: string; repoId: string }> {
  const tokens = await env.ds.signIn(users.owner)
  const list = await env.ds.call<{ data: { id: string; name: string; repos: { id: string }[] }[] }>('/projects', {
    token: tokens.access_token,
  })
  const p = list.body.data.find((x) => x.name === name)!
  return { id: p.id, repoId: p.repos[0]?.id ?? '' }
}

async function openWork(query = '', viewport = WIDE, name = 'Shipment tracking') {
  const p = await project(name)
  const { page, context } = await env.browser.newPage({ viewport })
  await context.route(`${GITEA}/**`, (route) =>
    route.fulfill({ status: 200, contentType: 'text/html', body: '<title>Gitea</title>' }),
  )
  await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: `/projects/${p.id}/work${query}` })
  // Not by role: an issue opened by the address hides the page from the accessibility tree.
  await page.locator('h2', { hasText: 'Work items' }).waitFor()
  return { page, ...p }
}

const query = (page: Page) => Object.fromEntries(new URL(page.url()).searchParams)
const filterButton = (page: Page) => page.getByRole('button', { name: /^Filter/ })
const total = (page: Page) => page.locator('[data-total]')
const rows = (page: Page) => page.locator('[data-card-key], [data-issue-row]').filter({ visible: true })
async function openFilters(page: Page) {
  await filterButton(page).click()
  await page.locator('[data-filter-panel]').waitFor()
}

describe('the issue list', () => {
  it('filters and pages in the address, saves a view that survives a reload, renames and deletes it', async () => {
    const { page } = await openWork()
    await page.getByText('Page 1 of 5').waitFor()
    assert.equal(await total(page).textContent(), '241')
    assert.equal(await rows(page).count(), 50)
    await page.getByRole('button', { name: 'Next' }).click()
    await page.getByText('Page 2 of 5').waitFor()
    assert.deepEqual(query(page), { page: '2' })

    await openFilters(page)
    assert.ok(await page.getByRole('button', { name: 'Save view' }).isDisabled(), 'nothing to save yet')
    await page.getByLabel('Type').selectOption('bug')
    await page.waitForURL((u) => u.searchParams.get('type') === 'bug')
    // A filter change goes back to the first page.
    assert.deepEqual(query(page), { type: 'bug' })
    await page.getByLabel('State').selectOption('all')
    await page.waitForURL((u) => u.searchParams.get('state') === 'all')
    await page.getByLabel('State').selectOption('open')
    await page.waitForURL((u) => !u.searchParams.has('state'))
    await page.getByLabel('Search issues').fill('  map ')
    await page.waitForURL((u) => u.searchParams.get('q') === 'map')
    await page.getByRole('heading', { name: /^Work items/ }).click()
    assert.equal(await filterButton(page).getAttribute('aria-label'), 'Filter, 2 active')
    const filtered = Number(await total(page).textContent())
    assert.ok(filtered > 0 && filtered < 241)

    await openFilters(page)
    await page.getByRole('button', { name: 'Save view' }).click()
    const save = page.getByRole('dialog', { name: 'Save view' })
    await save.getByRole('button', { name: 'Save view' }).click()
    await save.getByText('Give the view a name.').waitFor()
    assert.deepEqual(await seriousViolations(page), [])
    await save.getByLabel('Name').fill('Map bugs')
    await save.getByRole('button', { name: 'Save view' }).click()
    await page.getByText('View saved').waitFor()

    await page.reload()
    await page.getByText('Page 1 of').or(page.locator('[data-card-key]').first()).first().waitFor()
    assert.deepEqual(query(page), { type: 'bug', q: 'map' })
    assert.equal(await total(page).textContent(), String(filtered))
    await openFilters(page)
    const chip = page.getByRole('button', { name: 'Map bugs', exact: true })
    assert.equal(await chip.getAttribute('aria-pressed'), 'true')
    assert.deepEqual(await seriousViolations(page), [])
    await shot(page, 'issue-list-filters-wide')

    // Another filter: the view is no longer the active one; applying it brings its filters back.
    await page.getByRole('button', { name: 'Blocked', exact: true }).click()
    await page.waitForURL((u) => u.searchParams.get('blocked') === '1')
    assert.equal(await chip.getAttribute('aria-pressed'), 'false')
    await chip.click()
    await page.waitForURL((u) => !u.searchParams.has('blocked'))
    assert.deepEqual(query(page), { type: 'bug', q: 'map' })

    await page.getByRole('button', { name: 'Actions for Map bugs' }).click()
    await page.getByRole('menuitem', { name: 'Rename' }).click()
    const rename = page.getByRole('dialog', { name: 'Rename view' })
    assert.equal(await rename.getByLabel('Name').inputValue(), 'Map bugs')
    await rename.getByLabel('Name').fill('Bugs on the map')
    await rename.getByRole('button', { name: 'Rename view' }).click()
    await page.getByText('View renamed').waitFor()

    await openFilters(page)
    await page.getByRole('button', { name: 'Actions for Bugs on the map' }).click()
    await page.getByRole('menuitem', { name: 'Delete' }).click()
    const confirm = page.getByRole('dialog', { name: 'Delete Bugs on the map' })
    await confirm.getByText('The view is removed. Issues are not affected.').waitFor()
    await confirm.getByRole('button', { name: 'Delete view' }).click()
    await page.getByText('View deleted').waitFor()
    await openFilters(page)
    assert.equal(await page.getByRole('button', { name: 'Bugs on the map', exact: true }).count(), 0)
    await page.close()
  })

  it('opens an issue from a row and by link, and closing it drops the key', async () => {
    const { page, repoId } = await openWork()
    const first = page.locator('[data-card-key]').first()
    const title = (await first.locator('span.text-sm').first().textContent())!.trim()
    await first.getByRole('button').first().click()
    await page.waitForURL((u) => (u.searchParams.get('issue') ?? '').startsWith(`${repoId}:`))
    const sheet = page.getByRole('region', { name: 'Issue details' })
    await sheet.getByText(title).first().waitFor()
    await shot(page, 'issue-list-sheet-docked')
    await sheet.getByRole('button', { name: 'Close issue panel' }).click()
    await page.waitForURL((u) => !u.searchParams.has('issue'))
    await page.close()

    // A link with the key opens the issue, here on a narrow screen as a side sheet.
    const number = 14
    const { page: narrow } = await openWork(`?issue=${repoId}:${number}&state=all`, NARROW)
    await narrow.getByRole('dialog').getByText('Live map of shipments in transit').first().waitFor()
    await narrow.keyboard.press('Escape')
    await narrow.waitForURL((u) => !u.searchParams.has('issue'))
    assert.deepEqual(query(narrow), { state: 'all' })
    await narrow.locator('[data-issue-row]').first().waitFor()
    assert.deepEqual(await seriousViolations(narrow), [])
    await shot(narrow, 'issue-list-narrow')
    await narrow.close()
  })

  it('lands the Labels section’s link on a working label filter and keeps an unknown assignee', async () => {
    const { page, id } = await openWork()
    await page.goto(`${env.ds.url}/projects/${id}/labels`)
    await page.locator('[data-label="frontend"] a').first().click()
    await page.waitForURL((u) => u.pathname.endsWith('/work') && u.searchParams.get('label') === 'frontend')
    await page.locator('[data-card-key]').first().waitFor()
    const labels = await page.locator('[data-card-key]').evaluateAll((els) => els.map((e) => e.textContent ?? ''))
    assert.ok(labels.length > 0 && labels.every((t) => t.includes('frontend')))
    await openFilters(page)
    assert.equal(await page.getByLabel('Label').inputValue(), 'frontend')

    await page.goto(`${env.ds.url}/projects/${id}/work?assignee=zed`)
    await page.getByText('No issues match these filters').waitFor()
    await openFilters(page)
    assert.equal(await page.getByLabel('Assignee').inputValue(), 'zed')
    await page.locator('[data-filter-panel]').getByRole('button', { name: 'Clear filters' }).click()
    await page.waitForURL((u) => u.search === '')
    await page.close()
  })

  it('adds a work item through the new-issue sheet and lists it', async () => {
    const { page } = await openWork('?q=Courier')
    await page.getByText('No issues match these filters').waitFor()
    await page.getByRole('button', { name: 'Add work item' }).click()
    const sheet = page.getByRole('dialog', { name: 'New issue' })
    await sheet.getByLabel('Title').fill('Courier hand-off note')
    await sheet.getByRole('button', { name: 'Create issue' }).click()
    await page.getByText('Issue created').waitFor()
    const row = page.locator('[data-card-key]', { hasText: 'Courier hand-off note' })
    await row.waitFor()
    assert.equal(await total(page).textContent(), '1')
    // Closed in the sheet, the row moves to the closed group at once.
    await row.getByRole('button').first().click()
    await page.getByRole('region', { name: 'Issue details' }).getByRole('button', { name: 'Close issue', exact: true }).click()
    await page.locator('[data-group="closed"] [data-card-key]', { hasText: 'Courier hand-off note' }).waitFor()
    await page.close()
  })

  it('explains a project with too many repositories and recovers from a failed load', async () => {
    await env.ds.dev.fail({ path: '/issues', method: 'GET', status: 400, code: 'too_many_repos', error: 'too many', count: 1 })
    const { page } = await openWork()
    await page
      .getByText(
        "This project has too many repositories to list issues together (the limit is 10). Open a repository's Issues tab instead.",
      )
      .waitFor()
    await env.ds.dev.fail({ path: '/issues', method: 'GET', status: 500, error: 'boom', count: 1 })
    await page.getByRole('button', { name: 'Try again' }).click()
    await page.getByText('Could not reach Gitea. Try again in a moment.').waitFor()
    await page.getByRole('button', { name: 'Try again' }).click()
    await page.getByText('Page 1 of 5').waitFor()
    await page.close()
  })

  it('has no sprint filter in a kanban project and ignores a sprint in the address', async () => {
    const { page } = await openWork('?sprint=s1', WIDE, 'Acme mobile app')
    await page.locator('[data-card-key]').first().waitFor()
    assert.equal(await filterButton(page).getAttribute('aria-label'), 'Filter')
    await openFilters(page)
    assert.equal(await page.getByLabel('Sprint').count(), 0)
    await page.close()
  })
})
