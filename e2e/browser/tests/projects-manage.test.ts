// Running projects: creating one with a new or a linked repository, favourites, the overview of a scrum and a
// kanban project, the settings section with its methodology switch, members and access check; Gitea switched off.
import assert from 'node:assert/strict'
import { beforeEach, describe, it } from 'node:test'
import type { Page } from 'playwright-core'
import { signInThroughApi, users, type SignIn } from '../lib/index.ts'
import { serverAndBrowser, seriousViolations, shot } from './frame-support.ts'

const WIDE = { width: 1440, height: 900 }
const NARROW = { width: 390, height: 844 }

interface Row {
  id: string
  name: string
  is_internal?: boolean
  client_is_internal?: boolean
}

describe('managing projects', () => {
  const env = serverAndBrowser()
  beforeEach(() => env.ds.dev.reset())

  const token = async (who: SignIn) => (await env.ds.signIn(who)).access_token
  const get = async <T>(who: SignIn, path: string) =>
    (await env.ds.call<{ data: T }>(path, { token: await token(who) })).body.data
  const projectId = async (name: string) => (await get<Row[]>(users.owner, '/projects')).find((p) => p.name === name)!.id
  const clientId = async (pick: (c: Row) => boolean) => (await get<Row[]>(users.owner, '/clients')).find(pick)!.id

  async function open(who: SignIn, path: string, viewport = WIDE): Promise<Page> {
    const { page } = await env.browser.newPage({ viewport })
    await signInThroughApi(page, who, { baseUrl: env.ds.url, path })
    return page
  }

  it('creates a client project with a new repository and a Scrum board, and lands on its overview', async () => {
    const acme = await clientId((c) => c.name === 'Acme Outdoor')
    const page = await open(users.owner, `/projects?new=${acme}`)
    const sheet = page.getByRole('dialog', { name: 'New project' })
    await sheet.waitFor()
    assert.ok(await sheet.getByText('A project groups the Gitea repositories that belong to one client.').isVisible())
    await sheet.getByRole('button', { name: 'Create project' }).click()
    assert.equal(await sheet.locator('#project-name-error').innerText(), 'Name is required.')
    await sheet.getByLabel('Name').fill('Returns desk (2026)!')
    assert.equal(await sheet.locator('#project-name-error').count(), 0)
    assert.equal(await sheet.locator('[data-repo-preview]').innerText(), 'Creates brightforge/returns-desk-2026 as private.')
    assert.equal(
      await sheet.locator('[data-template-columns]').innerText(),
      'Columns: Backlog, Sprint Backlog, In Progress, In Review, QA, Done.',
    )
    const choice = (text: string) => sheet.locator('label').filter({ hasText: new RegExp(`^\\s*${text}\\s*$`) })
    await choice('Kanban').click()
    assert.equal(
      await sheet.locator('[data-template-columns]').innerText(),
      'Columns: Backlog, To Do, In Progress, In Review, Done.',
    )
    await choice('Scrum').click()
    await shot(page, 'projects-sheet-create-1440')
    assert.deepEqual(await seriousViolations(page), [])
    await sheet.getByRole('button', { name: 'Create project' }).click()
    await page.getByText('Project created', { exact: true }).waitFor()
    await page.waitForURL(/\/projects\/[0-9a-f-]{36}$/)
    await page.locator('[data-project-overview]').waitFor()
    const id = new URL(page.url()).pathname.split('/').pop()!
    const p = await get<{
      methodology: string
      repos: { id: string; full_name: string }[]
      default_board?: { board_id: number }
    }>(users.owner, `/projects/${id}`)
    assert.deepEqual([p.methodology, p.repos.map((r) => r.full_name)], ['scrum', ['brightforge/returns-desk-2026']])
    const boards = await get<{ id: number; title: string }[]>(users.owner, `/project-repos/${p.repos[0]!.id}/boards`)
    assert.deepEqual(
      boards.map((b) => b.title),
      ['Scrum'],
    )
    assert.equal(p.default_board?.board_id, boards[0]!.id)
  })

  it('creates an internal project on a repository that already has a board', async () => {
    const internal = await clientId((c) => c.is_internal === true)
    const page = await open(users.owner, `/projects?new=${internal}`, NARROW)
    const sheet = page.getByRole('dialog', { name: 'New internal project' })
    await sheet.getByLabel('Name').fill('Marketing refresh')
    await sheet.locator('label').filter({ hasText: 'Link existing' }).click()
    await sheet.getByRole('button', { name: 'acme/marketing-site' }).click()
    await sheet.locator('[data-existing-boards]').waitFor()
    assert.equal(await sheet.locator('[data-existing-boards]').innerText(), 'This repo already has a board: Marketing')
    await sheet.locator('label').filter({ hasText: 'Also add Scrum' }).click()
    await sheet.getByLabel('Template').selectOption('kanban')
    assert.ok(await sheet.locator('label').filter({ hasText: 'Also add Kanban' }).isVisible())
    await shot(page, 'projects-sheet-link-390')
    assert.deepEqual(await seriousViolations(page), [])
    await env.ds.dev.clearRequests()
    await sheet.getByRole('button', { name: 'Create project' }).click()
    await page.waitForURL(/\/projects\/[0-9a-f-]{36}$/)
    const id = new URL(page.url()).pathname.split('/').pop()!
    const p = await get<{ client_is_internal: boolean; repos: { id: string; full_name: string }[] }>(
      users.owner,
      `/projects/${id}`,
    )
    assert.deepEqual([p.client_is_internal, p.repos.map((r) => r.full_name)], [true, ['acme/marketing-site']])
    const boards = await get<{ title: string }[]>(users.owner, `/project-repos/${p.repos[0]!.id}/boards`)
    assert.deepEqual(
      boards.map((b) => b.title),
      ['Marketing', 'Kanban'],
    )
    // A repository that is linked now cannot be picked again.
    await page.goto(`${env.ds.url}/projects?new=${internal}`)
    await page.getByRole('dialog').locator('label').filter({ hasText: 'Link existing' }).click()
    assert.ok(await page.getByRole('button', { name: 'acme/marketing-site (already linked)' }).isDisabled())
  })

  it('toggles favourites, and puts the star back when the server refuses', async () => {
    const page = await open(users.owner, '/projects')
    const star = page.getByRole('button', { name: 'Add Patient portal to favourites' })
    await star.click()
    await page.getByRole('button', { name: 'Remove Patient portal from favourites' }).first().waitFor()
    // Chromium sends an idempotent request once more on a dropped connection: drop a few.
    await env.ds.dev.fail({ path: '/api/v1/projects/*/favorite', method: 'PUT', network: true, count: 20 })
    await page.getByRole('button', { name: 'Add Shipment tracking to favourites' }).click()
    await page.getByText('Could not add favourite').waitFor()
    assert.equal(
      await page.getByRole('button', { name: 'Add Shipment tracking to favourites' }).getAttribute('aria-pressed'),
      'false',
    )
    await env.ds.dev.clearFaults()
    const favs = await get<{ project_ids: string[] }>(users.owner, '/projects/favorites')
    assert.ok(favs.project_ids.includes(await projectId('Patient portal')))
    assert.ok(!favs.project_ids.includes(await projectId('Shipment tracking')))
  })

  it('shows where a scrum project stands', async () => {
    const id = await projectId('Acme storefront')
    const page = await open(users.owner, `/projects/${id}`)
    const view = page.locator('[data-project-overview]')
    await view.waitFor()
    const open_ = await get<{ total: number }>(users.owner, `/issues?project_id=${id}&state=open`)
    const closed = await get<{ total: number }>(users.owner, `/issues?project_id=${id}&state=closed`)
    assert.deepEqual(
      await view.locator('[data-stat-card]').allInnerTexts(),
      [`Open\n${open_.total}`, `Overdue\n2`, `Closed\n${closed.total}`].map((t) => t.replace('\n', '\n')),
    )
    assert.ok(await view.getByRole('link', { name: 'Current sprint' }).isVisible())
    // The sprint's progress comes from its issues.
    const sprints = await get<{ name: string; state: string; progress: { done_issues: number; total_issues: number } }[]>(
      users.owner,
      `/sprints?scope=project&scope_id=${id}`,
    )
    const { done_issues: done, total_issues: all } = sprints.find((s) => s.state === 'active')!.progress
    assert.match(
      await view.locator('[data-active-sprint]').innerText(),
      new RegExp(`Sprint 14\\s+4 days left\n.* · ${done} done · ${all - done} remaining`),
    )
    assert.ok(await view.getByRole('heading', { name: 'Assigned to me' }).isVisible())
    assert.ok(await view.locator('[data-project-ci]').getByText('acme/storefront', { exact: true }).isVisible())
    const labels = await view.locator('[data-label]').allInnerTexts()
    assert.ok(labels.length > 0 && labels.every((l) => !l.startsWith('type/') && !l.startsWith('priority/')))
    await shot(page, 'projects-overview-scrum-1440')
    assert.deepEqual(await seriousViolations(page), [])
    await page.setViewportSize(NARROW)
    await shot(page, 'projects-overview-scrum-390')
    assert.deepEqual(await seriousViolations(page), [])
  })

  it('shows a kanban project by its board columns', async () => {
    const id = await projectId('Acme mobile app')
    const page = await open(users.owner, `/projects/${id}`)
    const view = page.locator('[data-project-overview]')
    await view.locator('[data-column]').first().waitFor()
    assert.deepEqual(
      (await view.locator('[data-column]').allInnerTexts()).map((t) => t.split('\n')[0]),
      ['Backlog', 'To Do', 'In Progress', 'In Review', 'Done'],
    )
    assert.ok(await view.getByRole('link', { name: 'Backlog' }).first().isVisible())
    assert.equal(await view.getByRole('link', { name: 'Current sprint' }).count(), 0)
    await shot(page, 'projects-overview-kanban-1440')
  })

  it('switches the methodology after asking, and the Sprints section goes', async () => {
    const id = await projectId('Patient portal')
    const page = await open(users.owner, `/projects/${id}/settings`)
    await page.locator('[data-project-settings]').waitFor()
    await page.getByRole('radio', { name: /Scrum/ }).click()
    assert.equal(await page.getByRole('alertdialog').or(page.getByRole('dialog')).count(), 0)
    await page.getByRole('radio', { name: /Kanban/ }).click()
    const dialog = page.getByRole('dialog', { name: 'Switch to Kanban?' })
    await dialog.getByText('Sprints are hidden, not deleted. Open sprint issues stay where they are on the board.').waitFor()
    await dialog.getByRole('button', { name: 'Switch to Kanban' }).click()
    await page.getByText('Now a kanban project').waitFor()
    assert.equal((await get<{ methodology: string }>(users.owner, `/projects/${id}`)).methodology, 'kanban')
    await page.setViewportSize(NARROW)
    const chips = page.getByRole('navigation', { name: 'Project sections' })
    await chips.getByText('Labels').waitFor()
    assert.equal(await chips.getByText('Sprints').count(), 0)
  })

  it('never shows nor sends owner-only to a non-owner', async () => {
    const id = await projectId('Patient portal')
    const page = await open(users.pm, `/projects/${id}/settings`)
    await page.locator('[data-project-settings]').waitFor()
    assert.equal(await page.getByText('Only owners can see this project').count(), 0)
    await page.getByLabel('Notes').fill('Phase two starts in March.')
    const sent = page.waitForRequest((r) => r.method() === 'PATCH' && r.url().endsWith(`/projects/${id}`))
    await page.getByRole('button', { name: 'Save' }).click()
    assert.deepEqual((await sent).postDataJSON(), { name: 'Patient portal', notes: 'Phase two starts in March.' })
    await page.getByText('Changes saved').waitFor()
    const greenleaf = await clientId((c) => c.name === 'Greenleaf Clinics')
    await page.goto(`${env.ds.url}/projects?new=${greenleaf}`)
    await page.getByRole('dialog', { name: 'New project' }).waitFor()
    assert.equal(await page.getByText('Only owners can see this project').count(), 0)
  })

  it('lists members with their roles, changes one, and checks their Gitea access', async () => {
    const id = await projectId('Acme storefront')
    const page = await open(users.owner, `/projects/${id}/settings`)
    const members = page.locator('[data-members]')
    await members.locator('[data-member]').first().waitFor()
    assert.equal(await page.getByLabel('Role of Quinn Alvarez').inputValue(), 'qa')
    await page.getByLabel('Role of Quinn Alvarez').selectOption('dev')
    await page.getByText('Quinn Alvarez is now Dev').waitFor()
    // A toast under the pointer stays; the scan should not count it.
    await page.mouse.move(0, 0)
    await page.waitForFunction(() => !document.querySelector('[data-sonner-toast]'), undefined, { timeout: 15_000 })
    await page.getByRole('button', { name: 'Check Gitea access' }).click()
    const check = page.locator('[data-access-check]')
    await check.locator('[data-access-summary]').waitFor()
    assert.match(
      await check.locator('[data-access-summary]').innerText(),
      /^\d+ of \d+ members need attention · checked \d\d:\d\d$/,
    )
    const tara = check.locator('[data-access-member]').filter({ hasText: 'tara' })
    assert.deepEqual(await tara.locator('[data-problem]').allInnerTexts(), [
      'Developer without code write in acme/storefront-api',
      'Needs write access to issues in acme/storefront-api',
      'Needs write access to projects (boards) in acme/storefront-api',
    ])
    // Quinn is a developer now, with the rights of QA.
    const quinn = check.locator('[data-access-member]').filter({ hasText: 'quinn' })
    assert.deepEqual(await quinn.locator('[data-problem]').allInnerTexts(), [
      'Developer without code write in acme/storefront',
      'Needs write access to projects (boards) in acme/storefront',
      'Developer without code write in acme/storefront-api',
      'Needs write access to projects (boards) in acme/storefront-api',
    ])
    assert.equal(await check.locator('[data-access-member]').filter({ hasText: 'paula' }).locator('[data-ok]').innerText(), 'OK')
    await shot(page, 'projects-settings-1440')
    assert.deepEqual(await seriousViolations(page), [])
    await page.setViewportSize(NARROW)
    // Scrolled down, the frame's translucent bar lies over the page, which axe cannot measure.
    await page.evaluate(() => window.scrollTo(0, 0))
    // The bar's title fades as the page heading comes back.
    await page.waitForTimeout(400)
    await shot(page, 'projects-settings-390')
    assert.deepEqual(await seriousViolations(page), [])
  })

  it('says so when Gitea is not configured', async () => {
    await env.ds.dev.settings({ gitea_configured: false })
    const acme = await clientId((c) => c.name === 'Acme Outdoor')
    const page = await open(users.owner, '/projects')
    await page.getByText('Gitea is not connected. Set GITEA_URL and GITEA_TOKEN in the API environment.').first().waitFor()
    await shot(page, 'projects-list-no-gitea-1440')
    assert.deepEqual(await seriousViolations(page), [])
    await page.goto(`${env.ds.url}/projects?new=${acme}`)
    const sheet = page.getByRole('dialog', { name: 'New project' })
    assert.equal(await sheet.locator('[data-repo-unavailable]').innerText(), 'Gitea is not configured.')
    await sheet.getByLabel('Name').fill('Offline')
    await sheet.getByRole('button', { name: 'Create project' }).click()
    await page.waitForURL(/\/projects\/[0-9a-f-]{36}$/)
    await page.getByText('No repositories linked').waitFor()
  })
})
