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
    assert.deepEqual(await page.locator('[data-sprint-row] [data-sprint-state]').allTextContents(), [
      'Active',
      'Planned',
      'Closed',
      'Closed',
      'Closed',
      'Closed',
    ])
    await chartDrawn(page, '[data-velocity]')
    const velocity = page.locator('[data-velocity] table')
    assert.equal(
      await velocity
        .locator('caption')
        .textContent()
        .then((t) => t?.trim()),
      'Velocity by sprint',
    )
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
    assert.deepEqual(
      await page
        .locator('[data-issue-group] h3')
        .allTextContents()
        .then((t) => t.map((x) => x.replace(/\s+/g, ' ').trim())),
      ['Open 5', 'Closed 1'],
    )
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

describe('working in a sprint', () => {
  it('edits with a partial Gitea failure, opens an issue in the sheet, removes one, and names a missing sprint', async () => {
    const ids = await projectIds()
    const page = await open(`/projects/${ids['Acme storefront']}/sprints`)
    await page.locator('[data-sprint-row]').first().click()
    await page.locator('[data-sprint-issue]').first().waitFor()
    const sprintUrl = page.url()

    await env.ds.dev.milestoneFailures(['acme/storefront-api'])
    await page.locator('[data-sprint-actions]').getByRole('button', { name: 'Edit' }).click()
    const sheet = page.locator('[data-sprint-sheet]')
    await sheet.getByRole('heading', { name: 'Edit sprint' }).waitFor()
    assert.equal(await sheet.getByLabel('Name').inputValue(), 'Sprint 14')
    await sheet.getByLabel('Goal').fill('Klarna, faster images\nand the gift card fix')
    await sheet.getByRole('button', { name: 'Save sprint' }).click()
    await sheet
      .getByText(
        'The sprint was saved, but Gitea did not update these repositories: acme/storefront-api. Check your access to them, then edit the sprint to retry.',
      )
      .waitFor()
    await sheet.getByRole('button', { name: 'Done' }).click()
    await sheet.waitFor({ state: 'detached' })
    assert.equal(await page.locator('[data-sprint-goal]').innerText(), 'Klarna, faster images\nand the gift card fix')

    await page.locator('[data-sprint-issue="acme/storefront#224"] button').first().click()
    await page.locator('[data-issue-sheet][data-issue-number="224"]').waitFor()
    await page.keyboard.press('Escape')
    await page.locator('[data-issue-sheet]').waitFor({ state: 'detached' })

    await page.getByRole('button', { name: 'Remove #224 from sprint' }).click()
    await page.locator('[data-sprint-issue="acme/storefront#224"]').waitFor({ state: 'detached' })
    await page.reload()
    await page.locator('[data-sprint-issue]').first().waitFor()
    assert.equal(await page.locator('[data-sprint-issue="acme/storefront#224"]').count(), 0)
    assert.ok(sprintUrl.includes('/sprints/'))

    await page.goto(`${env.ds.url}/sprints/no-such-sprint`)
    await page.getByRole('heading', { name: 'Sprint not found' }).waitFor()
    await page.getByText('It may have been deleted, or you do not have access to it.').waitFor()
  })

  it('asks a planner without a Gitea connection to connect, and leaves out what writes to Gitea', async () => {
    await env.ds.dev.patchUser('olivia', { gitea: { connected: false } })
    const ids = await projectIds()
    const page = await open(`/projects/${ids['Acme storefront']}/sprints`)
    await page.getByRole('link', { name: 'Connect your Gitea account to plan sprints' }).waitFor()
    await page.locator('[data-sprint-row]').first().click()
    await page.getByRole('link', { name: 'Connect your Gitea account to change this sprint' }).waitFor()
    const actions = page.locator('[data-sprint-actions]')
    assert.deepEqual(
      (await actions.getByRole('button').allInnerTexts()).map((t) => t.trim()),
      ['Edit'],
    )
    assert.equal(await page.getByRole('button', { name: /^Remove #/ }).count(), 0)
  })

  it('shows QA the sprint without planning actions', async () => {
    const ids = await projectIds()
    const page = await open(`/projects/${ids['Acme storefront']}/sprints`, WIDE, users.qa)
    await page.locator('[data-sprint-row]').first().click()
    await page.locator('[data-sprint-issue]').first().waitFor()
    assert.equal(await page.locator('[data-sprint-actions]').count(), 0)
    assert.equal(await page.getByRole('button', { name: /^Remove #/ }).count(), 0)
  })
})

describe('client sprints', () => {
  it('shows a client’s sprints on its Sprints tab', async () => {
    const tokens = await env.ds.signIn(users.owner)
    const clients = await env.ds.call<{ data: { id: string; name: string }[] }>('/clients', { token: tokens.access_token })
    const acme = clients.body.data.find((c) => c.name.startsWith('Acme'))!.id
    const page = await open(`/clients/${acme}?tab=sprints`, NARROW)
    await page.getByText('No sprints yet').waitFor()
    await page.getByText('No closed sprints yet').waitFor()
    await env.ds.call('/sprints', {
      token: tokens.access_token,
      method: 'POST',
      body: {
        name: 'Acme launch week',
        goal: '',
        start_date: '2027-02-01',
        end_date: '2027-02-07',
        scope: 'client',
        scope_id: acme,
      },
    })
    await page.reload()
    await page.locator('[data-sprint-row]', { hasText: 'Acme launch week' }).waitFor()
    assert.deepEqual(await ownViolations(page), [])
    await shot(page, 'client-sprints-narrow')
  })
})

describe('planning and closing', () => {
  it('plans a sprint, fills it from the backlog with one failure, closes the running one into it and starts it', async () => {
    const ids = await projectIds()
    const page = await open(`/projects/${ids['Acme storefront']}/sprints`)
    await page.getByRole('button', { name: 'New sprint' }).click()
    const sheet = page.locator('[data-sprint-sheet]')
    await sheet.getByText('A sprint creates one Gitea milestone in each repository of the project').waitFor()
    // The sheet checks everything at once.
    const start = await sheet.getByLabel('Start date').inputValue()
    await sheet.getByLabel('End date').fill('2020-01-01')
    await sheet.getByRole('button', { name: 'Create sprint' }).click()
    await sheet.getByText('Name is required.').waitFor()
    await sheet.getByText('The end date must be on or after the start date.').waitFor()
    await sheet.getByLabel('Name').fill('Sprint 16')
    await sheet.getByLabel('End date').fill(start)
    assert.deepEqual(await ownViolations(page), [])
    await sheet.getByRole('button', { name: 'Create sprint' }).click()
    await page.getByText('Sprint created').waitFor()
    await sheet.waitFor({ state: 'detached' })
    await page.locator('[data-sprint-row]', { hasText: 'Sprint 16' }).click()
    await page.waitForURL(/\/sprints\//)
    const s16 = page.url()

    await page.locator('[data-start-blocked]').getByText('Start is unavailable: Sprint 14 is active.').waitFor()
    assert.equal(await page.getByRole('button', { name: 'Start sprint' }).isDisabled(), true)
    await page.getByText('No issues in this sprint').waitFor()

    await env.ds.dev.fail({ path: '/api/v1/sprints/*/issues', method: 'POST', status: 403, code: 'gitea_forbidden', count: 1 })
    await page.locator('[data-sprint-actions]').getByRole('button', { name: 'Add issues' }).click()
    const picker = page.locator('[data-issue-picker]')
    const backlog = picker.locator('[data-backlog-issue]')
    await backlog.first().waitFor()
    assert.equal(await backlog.count(), 3)
    for (const row of await backlog.all()) await row.getByRole('checkbox').check()
    await picker.getByRole('button', { name: 'Add 3 issues' }).click()
    await picker.getByText('1 could not be added: Gitea did not allow this with your account.').waitFor()
    await page.getByText('2 issues added').waitFor()
    assert.equal(await backlog.count(), 1)
    assert.equal(await backlog.getByRole('checkbox').isChecked(), true)
    assert.deepEqual(await ownViolations(page), [])
    await shot(page, 'sprint-picker-wide')
    await page.keyboard.press('Escape')
    await page.locator('[data-sprint-issue]').nth(1).waitFor()
    assert.equal(await page.locator('[data-sprint-issue]').count(), 2)

    await page.getByRole('link', { name: 'Open it' }).click()
    await page.getByRole('heading', { name: 'Sprint 14', level: 1 }).waitFor()
    await page.getByRole('button', { name: 'Close sprint' }).click()
    const dialog = page.locator('[data-close-dialog]')
    await dialog.getByText('Choose where the open issues go.').waitFor()
    const carry = dialog.getByLabel('Move open issues to')
    assert.deepEqual(await carry.locator('option').allTextContents(), ['Backlog', 'Sprint 15', 'Sprint 16'])
    await carry.selectOption({ label: 'Sprint 16' })
    assert.deepEqual(await ownViolations(page), [])
    await shot(page, 'sprint-close-dialog-wide')
    await dialog.getByRole('button', { name: 'Close sprint' }).click()
    await page.getByText('Sprint closed').waitFor()
    await page.locator('[data-sprint-state="closed"]').first().waitFor()
    assert.equal(await page.locator('[data-sprint-actions]').count(), 0)

    await page.goto(s16)
    await page.locator('[data-sprint-issue]').nth(6).waitFor()
    assert.equal(await page.locator('[data-sprint-issue]').count(), 7)
    await page.getByRole('button', { name: 'Start sprint' }).click()
    await page.getByText('Sprint started').waitFor()
    await page.locator('header [data-sprint-state="active"]').waitFor()
    await chartDrawn(page, '[data-burndown]')
    assert.equal(await page.locator('[data-burndown] tbody tr').count(), 1)

    await page.locator('#main header').getByRole('link', { name: 'Acme storefront' }).first().click()
    await page.waitForURL(/\/projects\/[^/]+\/sprints$/)
    await chartDrawn(page, '[data-velocity]')
    assert.deepEqual(await page.locator('[data-velocity] tbody th').allTextContents(), [
      'Sprint 10',
      'Sprint 11',
      'Sprint 12',
      'Sprint 13',
      'Sprint 14',
    ])
  })
})

describe('sprint controls on boards and in kanban projects', () => {
  it('filters a scrum board to the active sprint and shows no sprint control in a kanban project', async () => {
    const ids = await projectIds()
    const page = await open(`/projects/${ids['Acme storefront']}/board`)
    const filter = page.getByRole('group', { name: 'Sprint filter' })
    await filter.waitFor()
    const cards = page.locator('[data-card-key]')
    await cards.first().waitFor()
    const filtered = await cards.count()
    await filter.getByRole('button', { name: 'All issues' }).click()
    await page.waitForURL(/sprint_[^=]+=all/)
    await page.waitForFunction((n) => document.querySelectorAll('[data-card-key]').length > n, filtered)
    await page.close()

    const kanban = await open(`/projects/${ids['Acme mobile app']}/board`)
    await kanban.locator('[data-card-key]').first().waitFor()
    assert.equal(await kanban.getByRole('group', { name: 'Sprint filter' }).count(), 0)
    assert.equal(await kanban.getByRole('link', { name: 'Sprints', exact: true }).count(), 0)
    await kanban.goto(`${env.ds.url}/projects/${ids['Acme mobile app']}/sprints`)
    await kanban.waitForURL((u) => u.pathname === `/projects/${ids['Acme mobile app']}`)
    assert.equal(await kanban.locator('[data-sprints-tab]').count(), 0)
  })
})
