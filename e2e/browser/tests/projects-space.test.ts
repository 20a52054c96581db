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
    assert.equal(await page.locator('[data-notes]').innerText(), 'Headless shop and its API.\nRelease train every second Tuesday.')
    assert.deepEqual(await page.locator('[data-repo] [data-latest-run] [data-state]').evaluateAll((els) => els.map((e) => `${e.getAttribute('data-state')} ${(e as HTMLElement).innerText}`)), [
      'down Failure',
      'up Success',
    ])
    // The star in the header is the same favourite as the sidebar's.
    assert.equal(await page.getByRole('button', { name: 'Remove Acme storefront from favourites' }).count(), 2)
    // The sidebar draws the sections on wide screens; the current project is expanded there.
    const row = nav.locator('[data-project-row]').filter({ hasText: 'Acme storefront' })
    assert.equal(await row.getByRole('link', { name: 'Overview' }).getAttribute('aria-current'), 'page')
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
    const tokens = await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: '/projects' })
    void tokens
    await page.getByRole('link', { name: 'Acme mobile app' }).first().click()
    await page.waitForURL(/\/projects\/[0-9a-f-]{36}$/)
    const chips = page.getByRole('navigation', { name: 'Project sections' })
    await chips.waitFor()
    assert.deepEqual(await chips.locator('li').allInnerTexts(), ['Overview', 'Board', 'Work items', 'Labels', 'Repositories', 'Settings'])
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
    const list = (await (await fetch(`${env.ds.url}/api/v1/projects`, { headers: { authorization: `Bearer ${tokens.access_token}` } })).json()) as { data: { id: string; name: string }[] }
    const portal = list.data.find((p) => p.name === 'Patient portal')!
    await page.goto(`${env.ds.url}/projects/${portal.id}?section=issues&tab=x`)
    await page.waitForURL((u) => u.pathname === `/projects/${portal.id}/work`)
    assert.equal(new URL(page.url()).search, '?tab=x')
    await context.close()
  })
})
