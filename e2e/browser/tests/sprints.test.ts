// Sprints in the browser: the list and velocity, planning and filling a sprint from the backlog with one failure,
// closing with carry-over and starting, the burndown with its table, the board's sprint filter, kanban projects.
import assert from 'node:assert/strict'
import { beforeEach, describe, it } from 'node:test'
import type { Page } from 'playwright-core'
import { signInThroughApi, users } from '../lib/index.ts'
import { serverAndBrowser, seriousViolations, shot } from './frame-support.ts'

const WIDE = { width: 1440, height: 900 }
const NARROW = { width: 390, height: 844 }

const env = serverAndBrowser()
beforeEach(async () => {
  await env.ds.dev.reset()
  await env.ds.dev.clearFaults()
})

async function projectIds(): Promise<Record<string, string>> {
  const tokens = await env.ds.signIn(users.owner)
  const list = await env.ds.call<{ data: { id: string; name: string }[] }>('/projects', { token: tokens.access_token })
  return Object.fromEntries(list.body.data.map((p) => [p.name, p.id]))
}

async function open(path: string, viewport = WIDE, user = users.owner, dark = false): Promise<Page> {
  const { page } = await env.browser.newPage({ viewport })
  if (dark) await page.addInitScript(() => localStorage.setItem('plume-color-mode', 'dark'))
  await signInThroughApi(page, user, { baseUrl: env.ds.url, path })
  return page
}

/** Serious violations in what this suite draws: the page's main region and its dialogs (the frame has its own suite). */
async function ownViolations(page: Page) {
  const found = await seriousViolations(page)
  const inside = await page.evaluate(
    (targets) => targets.map((t) => t.some((sel) => !!document.querySelector(sel)?.closest('#main, [role="dialog"]'))),
    found.map((v) => v.targets),
  )
  return found.filter((_, i) => inside[i])
}

const chartDrawn = (page: Page, section: string) => page.locator(`${section} [data-chart-drawn]`).waitFor()

describe('sprint pages', () => {
  it('lists a project’s sprints with velocity, and shows a sprint with its report, burndown and issues', async () => {
    const ids = await projectIds()
    const page = await open(`/projects/${ids['Acme storefront']}/sprints`)
    const rows = page.locator('[data-sprint-row]')
    await rows.first().waitFor()
    assert.deepEqual(
      await page.locator('[data-sprint-row] [data-sprint-state]').allTextContents(),
      ['Active', 'Planned', 'Closed', 'Closed', 'Closed', 'Closed'],
    )
    await chartDrawn(page, '[data-velocity]')
    const velocity = page.locator('[data-velocity] table')
    assert.equal(await velocity.locator('caption').textContent().then((t) => t?.trim()), 'Velocity by sprint')
    assert.deepEqual(await velocity.locator('tbody th').allTextContents(), ['Sprint 10', 'Sprint 11', 'Sprint 12', 'Sprint 13'])
    assert.deepEqual(await ownViolations(page), [])
    await shot(page, 'sprints-list-wide')

    await rows.first().click()
    await page.waitForURL(/\/sprints\//)
    await chartDrawn(page, '[data-burndown]')
    const table = page.locator('[data-burndown] table')
    assert.equal(await table.locator('tbody tr').count(), 30)
    assert.equal(await page.locator('[data-report] dd').first().textContent(), '24 pts')
    await page.getByText('Live values. The report is stored when the sprint closes.').waitFor()
    await page.getByRole('button', { name: 'Issues', exact: true }).click()
    assert.equal(await table.locator('tbody tr').first().locator('td').first().textContent(), '6')
    assert.deepEqual(await page.locator('[data-issue-group] h3').allTextContents().then((t) => t.map((x) => x.replace(/\s+/g, ' ').trim())), ['Open 5', 'Closed 1'])
    assert.deepEqual(await ownViolations(page), [])
    await shot(page, 'sprint-page-wide')
    await page.close()

    for (const [name, viewport, dark] of [
      ['sprint-page-narrow-dark', NARROW, true],
      ['sprint-page-wide-dark', WIDE, true],
      ['sprint-page-narrow', NARROW, false],
    ] as const) {
      const p = await open(page.url().replace(env.ds.url, ''), viewport, users.owner, dark)
      await chartDrawn(p, '[data-burndown]')
      await shot(p, name)
      assert.deepEqual(await ownViolations(p), [])
      await p.close()
    }
  })
})
