// Starting a project from "New", from a client page and from the Internal page; a client's members.
import assert from 'node:assert/strict'
import { beforeEach, describe, it } from 'node:test'
import type { Page } from 'playwright-core'
import { signInThroughApi, users } from '../lib/index.ts'
import { serverAndBrowser, seriousViolations } from './frame-support.ts'

const WIDE = { width: 1440, height: 900 }

interface Row {
  id: string
  name: string
  client_id?: string
  client_is_internal?: boolean
}

describe('starting a project', () => {
  const env = serverAndBrowser()
  beforeEach(() => env.ds.dev.reset())

  const get = async <T>(path: string) =>
    (await env.ds.call<{ data: T }>(path, { token: (await env.ds.signIn(users.owner)).access_token })).body.data
  const acmeId = async () => (await get<Row[]>('/clients')).find((c) => c.name === 'Acme Outdoor')!.id

  async function open(path: string): Promise<Page> {
    const { page } = await env.browser.newPage({ viewport: WIDE })
    await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path })
    return page
  }

  /** Names the project in the open sheet, creates it and returns the project the browser lands on. */
  async function create(page: Page, title: string, name: string): Promise<Row> {
    const sheet = page.getByRole('dialog', { name: title })
    await sheet.waitFor()
    await sheet.getByLabel('Name').fill(name)
    await sheet.getByRole('button', { name: 'Create project' }).click()
    await page.getByText('Project created', { exact: true }).waitFor()
    await page.waitForURL(/\/projects\/[0-9a-f-]{36}$/)
    await page.locator('[data-project-overview]').waitFor()
    const id = new URL(page.url()).pathname.split('/').pop()!
    return get<Row>(`/projects/${id}`)
  }

  it('creates an internal project from "New" and lands on its overview', async () => {
    const page = await open('/work')
    await page.getByRole('heading', { name: 'My work' }).waitFor()
    await page.getByRole('button', { name: 'New', exact: true }).click()
    const menu = page.locator('[data-create-menu]')
    const keys = await menu.locator('[data-choice]').evaluateAll((b) => b.map((x) => x.getAttribute('data-key')))
    assert.deepEqual(keys, ['issue', 'internal-project', 'client-project', 'client'])
    await menu.getByRole('button', { name: /Internal project/ }).click()
    await page
      .getByRole('dialog', { name: 'New internal project' })
      .getByText("An internal project groups the Gitea repositories of this company's own work.")
      .waitFor()
    assert.equal(await menu.count(), 0)
    assert.deepEqual(await seriousViolations(page), [])
    const p = await create(page, 'New internal project', 'Studio handbook')
    assert.deepEqual([p.name, p.client_is_internal], ['Studio handbook', true])
    await page.getByRole('link', { name: 'Internal' }).first().waitFor()
    await page.context().close()
  })

  it('creates a project for a client picked in "New", and one from that client\'s page', async () => {
    const acme = await acmeId()
    const page = await open('/work')
    await page.getByRole('heading', { name: 'My work' }).waitFor()
    await page.getByRole('button', { name: 'New', exact: true }).click()
    await page
      .locator('[data-create-menu]')
      .getByRole('button', { name: /Client project/ })
      .click()
    await page.getByRole('searchbox', { name: 'Search clients' }).fill('acme')
    await page.locator('[data-create-menu]').getByRole('button', { name: 'Acme Outdoor' }).click()
    const fromMenu = await create(page, 'New project', 'Returns portal')
    assert.equal(fromMenu.client_id, acme)

    await page.goto(`${env.ds.url}/clients/${acme}?tab=projects`)
    await page.getByRole('button', { name: 'New project' }).first().click()
    const fromPage = await create(page, 'New project', 'Loyalty app')
    assert.deepEqual([fromPage.client_id, fromPage.client_is_internal], [acme, false])
    await page.context().close()
  })

  it("lists a project created from a client's page there at once on going back, before the page reloads", async () => {
    const acme = await acmeId()
    const page = await open(`/clients/${acme}?tab=projects`)
    await page.getByRole('button', { name: 'New project' }).first().click()
    await create(page, 'New project', 'Gift cards')
    // The client page's own reload is held back: what it shows first is the cached list.
    await env.ds.dev.delay({ ms: 4000, path: `/api/v1/clients/${acme}`, method: 'GET', count: 1 })
    await page.goBack()
    await page.waitForURL(new RegExp(`/clients/${acme}`))
    await page.getByRole('link', { name: /Gift cards/ }).waitFor({ timeout: 2000 })
    await page.context().close()
  })

  it('opens the internal project sheet from the Internal page', async () => {
    const page = await open('/internal')
    await page.getByRole('button', { name: 'New internal project' }).click()
    const p = await create(page, 'New internal project', 'Office wiki')
    assert.equal(p.client_is_internal, true)
    await page.context().close()
  })

  it("shows a client's members on its Details tab", async () => {
    const page = await open(`/clients/${await acmeId()}?tab=details`)
    const members = page.locator('[data-members]')
    await members.getByRole('heading', { name: /^Members/ }).waitFor()
    await members.locator('[data-member]').first().waitFor()
    const names = await members.locator('[data-member]').allInnerTexts()
    assert.ok(
      names.some((n) => n.includes('Dmitri Novak')),
      names.join(' | '),
    )
    assert.ok(
      names.some((n) => n.includes('Quinn Alvarez')),
      names.join(' | '),
    )
    assert.deepEqual(await seriousViolations(page), [])
    await page.context().close()
  })
})
