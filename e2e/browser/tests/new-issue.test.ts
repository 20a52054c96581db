// Filing a new issue outside a board: the overview's "New work item" and "New" → Issue, in and outside a project.
import assert from 'node:assert/strict'
import { beforeEach, describe, it } from 'node:test'
import type { Page, Request } from 'playwright-core'
import { signInThroughApi, users } from '../lib/index.ts'
import { serverAndBrowser, seriousViolations, shot } from './frame-support.ts'

const WIDE = { width: 1440, height: 900 }

interface ProjectRow {
  id: string
  name: string
  repos: { id: string; full_name: string }[]
}

const isCreate = (r: Request) =>
  r.method() === 'POST' && /\/api\/v1\/project-repos\/[^/]+\/issues$/.test(new URL(r.url()).pathname)

describe('new issue outside a board', () => {
  const env = serverAndBrowser()
  beforeEach(() => env.ds.dev.reset())

  async function storefront(): Promise<ProjectRow> {
    const token = (await env.ds.signIn(users.developer)).access_token
    const rows = (await env.ds.call<{ data: ProjectRow[] }>('/projects', { token })).body.data
    return rows.find((p) => p.name === 'Acme storefront')!
  }
  async function open(path: string): Promise<Page> {
    const { page } = await env.browser.newPage({ viewport: WIDE })
    await signInThroughApi(page, users.developer, { baseUrl: env.ds.url, path })
    return page
  }
  const sheet = (page: Page) => page.getByRole('dialog', { name: 'New issue' })

  it("files a work item from the overview in any of the project's repositories, with no board", async () => {
    const project = await storefront()
    const api = project.repos.find((r) => r.full_name === 'acme/storefront-api')!
    const page = await open(`/projects/${project.id}`)
    await page.locator('[data-project-overview]').getByRole('button', { name: 'New work item' }).click()
    await sheet(page).waitFor()
    const repos = await sheet(page).getByLabel('Repository').locator('option:not([disabled])').allInnerTexts()
    assert.deepEqual(repos, ['storefront', 'storefront-api'])
    assert.equal(await sheet(page).getByLabel('Column').count(), 0)
    assert.deepEqual(await seriousViolations(page), [])
    await shot(page, 'new-issue-overview-1440')
    await sheet(page).getByLabel('Repository').selectOption(api.id)
    await sheet(page).getByLabel('Title').fill('Rate limit the search endpoint')
    const sent = page.waitForRequest(isCreate)
    await sheet(page).getByRole('button', { name: 'Create issue' }).click()
    const req = await sent
    assert.match(req.url(), new RegExp(`/project-repos/${api.id}/issues$`))
    const body = req.postDataJSON() as Record<string, unknown>
    assert.equal(body.title, 'Rate limit the search endpoint')
    assert.equal('board_id' in body, false)
    await page.getByText('Issue created', { exact: true }).waitFor()
    await sheet(page).waitFor({ state: 'detached' })
    await page.context().close()
  })

  it('"New" → Issue inside a project opens the sheet on its board with its columns, and the card lands there', async () => {
    const project = await storefront()
    const page = await open(`/projects/${project.id}`)
    await page.locator('[data-project-overview]').waitFor()
    await page.getByRole('button', { name: 'New', exact: true }).click()
    const keys = await page
      .locator('[data-create-menu] [data-choice]')
      .evaluateAll((b) => b.map((x) => x.getAttribute('data-key')))
    assert.equal(keys[0], 'issue')
    await page.keyboard.press('1')
    await sheet(page).waitFor()
    assert.equal(await page.locator('[data-create-menu]').count(), 0)
    const column = sheet(page).getByLabel('Column')
    const titles = await column.locator('option').allInnerTexts()
    assert.ok(titles.length > 1 && titles.includes('Done'), titles.join(' | '))
    await column.selectOption({ label: titles[1]! })
    await sheet(page).getByLabel('Title').fill('Show stock per size')
    const sent = page.waitForRequest(isCreate)
    await sheet(page).getByRole('button', { name: 'Create issue' }).click()
    const body = (await sent).postDataJSON() as Record<string, unknown>
    assert.ok(body.board_id !== undefined && body.column_id !== undefined, JSON.stringify(body))
    await page.getByText('Issue created', { exact: true }).waitFor()
    await page.goto(`${env.ds.url}/projects/${project.id}/board`)
    // The new card is in no sprint: the whole board shows it.
    await page.getByRole('button', { name: 'All issues', exact: true }).click()
    const col = page.locator('[data-column-id]').filter({ hasText: titles[1]! }).first()
    await col.getByText('Show stock per size').waitFor()
    await page.context().close()
  })

  it('"New" → Issue elsewhere picks a project first, goes there and opens the sheet', async () => {
    const page = await open('/work')
    await page.getByRole('heading', { name: 'My work' }).waitFor()
    await page.getByRole('button', { name: 'New', exact: true }).click()
    await page
      .locator('[data-create-menu]')
      .getByRole('button', { name: /^Issue/ })
      .click()
    await page.getByRole('searchbox', { name: 'Search projects' }).fill('storefront')
    await page
      .locator('[data-create-menu]')
      .getByRole('button', { name: /Acme storefront/ })
      .click()
    await sheet(page).waitFor()
    assert.match(new URL(page.url()).pathname, /^\/projects\/[0-9a-f-]{36}$/)
    await page.context().close()
  })
})
