// A project's repositories: every tab, a failed run's log and its rerun, cancelling a running run, starting a
// workflow with inputs, sync and unlink, and the section with Gitea switched off.
import assert from 'node:assert/strict'
import { beforeEach, describe, it } from 'node:test'
import type { Page } from 'playwright-core'
import { signInThroughApi, users, type SignIn } from '../lib/index.ts'
import { serverAndBrowser, seriousViolations, shot } from './frame-support.ts'

const WIDE = { width: 1440, height: 900 }
const NARROW = { width: 390, height: 844 }

describe('repositories', () => {
  const env = serverAndBrowser()
  beforeEach(() => env.ds.dev.reset())

  const projectId = async (name: string) => {
    const token = (await env.ds.signIn(users.owner)).access_token
    const list = (await env.ds.call<{ data: { id: string; name: string }[] }>('/projects', { token })).body.data
    return list.find((p) => p.name === name)!.id
  }
  async function open(who: SignIn, project: string, query = '', viewport = WIDE): Promise<Page> {
    const { page } = await env.browser.newPage({ viewport })
    await signInThroughApi(page, who, { baseUrl: env.ds.url, path: `/projects/${await projectId(project)}/repos${query}` })
    await page.locator('[data-repo-section]').first().waitFor()
    return page
  }
  const section = (page: Page, fullName: string) => page.locator(`[data-repo-section="${fullName}"]`)

  it('browses every tab of a repository, the tab kept in the address', async () => {
    const page = await open(users.owner, 'Acme storefront')
    const repo = section(page, 'acme/storefront')
    assert.match(await repo.locator('header').innerText(), /acme\/storefront\s+Private\s+Default branch main · Not synced yet/)
    // Runs: 24 of the history and 8 of the open pull requests, so a full first page and paging; the failed CI
    // run is the newest CI run on main.
    await repo.locator('tbody tr').first().waitFor()
    assert.equal(await repo.locator('tbody tr').count(), 30)
    assert.equal(await repo.getByRole('navigation', { name: /Pages of runs/ }).count(), 1)
    const ci = repo.locator('tr[data-run="412"]')
    assert.match(await ci.innerText(), /Failure · ci\.yml/)
    assert.equal(await ci.locator('[data-state]').getAttribute('data-state'), 'down')
    await repo.getByLabel('Status').selectOption('failure')
    await repo.locator('tbody tr').first().waitFor()
    assert.ok((await repo.locator('tbody tr').allInnerTexts()).every((t) => t.includes('Failure')))
    await repo.getByLabel('Branch').first().selectOption('develop')
    await repo.getByLabel('Status').selectOption('skipped')
    await repo.getByText('No runs match').waitFor()
    await repo.getByRole('button', { name: 'Clear filters' }).click()
    await repo.locator('tbody tr').nth(23).waitFor()
    await shot(page, 'repos-runs-1440')
    assert.deepEqual(await seriousViolations(page), [])

    await repo.getByRole('tab', { name: 'Commits' }).click()
    await page.waitForURL(/tab=commits/)
    await repo.locator('[data-commit]').first().waitFor()
    assert.equal(await repo.locator('[data-commit]').count(), 20)
    assert.match(await repo.locator('[data-commit]').first().innerText(), /^.+\n+.+ · .+ ago\n+[0-9a-f]{7}$/)

    await repo.getByRole('tab', { name: 'Branches' }).click()
    await page.waitForURL(/tab=branches/)
    assert.match(await repo.locator('[data-branch="main"]').innerText(), /main\s+Default\s+[0-9a-f]{7}\s+\d+ hours ago/)

    await repo.getByRole('tab', { name: 'Pull requests' }).click()
    await repo.locator('[data-pull]').first().waitFor()
    const link = repo.locator('[data-pull="231"] a')
    assert.match((await link.getAttribute('href'))!, /^\/pulls\/[^/]+\/231$/)
    assert.match(await link.innerText(), /Cache product images at the edge\s+#231\s+dmitri\/.+ → main/)
    await repo.getByLabel('State').selectOption('closed')
    await repo.getByText('No closed pull requests.').waitFor()

    await repo.getByRole('tab', { name: 'Board' }).click()
    await page.waitForURL(/tab=board/)
    await repo.locator('[data-column-id]').first().waitFor()

    await repo.getByRole('tab', { name: 'Issues' }).click()
    await page.waitForURL(/tab=issues/)
    // The repository's own issue list, rows opening the issue sheet.
    await repo.locator('[data-card-key], [data-issue-row]').filter({ visible: true }).first().waitFor()
    // The address opens a tab, and the default tab leaves the query.
    await page.goto(page.url().replace(/tab=\w+/, 'tab=branches'))
    await section(page, 'acme/storefront').locator('[data-branch="main"]').waitFor()
    await section(page, 'acme/storefront').getByRole('tab', { name: 'Runs' }).click()
    await page.waitForURL((u) => !u.search.includes('tab='))
    await page.close()
  })

  it('opens a failed run on its failed job, reads the log to its end and reruns the failed jobs', async () => {
    const page = await open(users.owner, 'Acme storefront')
    const repo = section(page, 'acme/storefront')
    await repo.locator('tr[data-run="412"] button').click()
    const sheet = page.locator('[data-run-sheet]')
    await sheet.getByRole('heading', { name: 'Log: test' }).waitFor()
    assert.equal(await sheet.getByRole('button', { name: /test/ }).getAttribute('aria-pressed'), 'true')
    assert.match(await sheet.innerText(), /ci\.yml #412/)
    const log = sheet.locator('[data-job-log]')
    await log.getByText('##[error]Process completed with exit code 1.').waitFor()
    // Scrolled to the end.
    assert.ok(await log.evaluate((el) => Math.abs(el.scrollHeight - el.clientHeight - el.scrollTop) < 2))
    assert.ok(await sheet.getByText('Showing the last 256 KB of the log.').isVisible())
    await sheet.locator('[data-job="lint"]').click()
    await sheet.getByRole('heading', { name: 'Log: lint' }).waitFor()
    assert.equal(await log.getByText('exit code 1').count(), 0)
    await shot(page, 'repos-run-sheet-1440')
    assert.deepEqual(await seriousViolations(page), [])
    await sheet.getByRole('button', { name: 'Rerun failed jobs' }).click()
    await page.getByText('Failed jobs restarted', { exact: true }).waitFor()
    // Rerun, the failed job runs again; the sheet stays on it and offers a refresh while it runs.
    await sheet
      .getByRole('button', { name: 'Refresh' })
      .waitFor({ timeout: 5_000 })
      .catch(() => undefined)
    await sheet.locator('[data-job="test"]').click()
    await sheet.getByRole('button', { name: 'Refresh' }).waitFor()
    await page.close()
  })

  it('cancels a running run after asking', async () => {
    const page = await open(users.owner, 'Acme mobile app')
    const repo = section(page, 'acme/mobile-app')
    const running = repo.locator('tbody tr').filter({ hasText: 'In progress' }).first()
    await running.locator('button').click()
    const sheet = page.locator('[data-run-sheet]')
    await sheet.getByRole('button', { name: 'Cancel', exact: true }).click()
    const confirm = page.getByRole('dialog', { name: 'Cancel this run' })
    assert.match(await confirm.innerText(), /Stops (build|e2e)\.yml #\d+ in Gitea\. Jobs already running are interrupted\./)
    await confirm.getByRole('button', { name: 'Keep running' }).waitFor()
    await confirm.getByRole('button', { name: 'Cancel run' }).click()
    await page.getByText('Run cancelled', { exact: true }).waitFor()
    await sheet.getByText('Cancelled', { exact: true }).first().waitFor()
    assert.equal(await sheet.getByRole('button', { name: 'Cancel', exact: true }).count(), 0)
    await page.close()
  })

  it('starts a workflow with inputs after checking them', async () => {
    const page = await open(users.owner, 'Acme storefront')
    await section(page, 'acme/storefront').getByRole('button', { name: 'Run workflow' }).click()
    const sheet = page.locator('[data-dispatch-sheet]')
    await sheet.getByLabel('Workflow').waitFor()
    assert.equal(await sheet.getByLabel('Branch', { exact: true }).inputValue(), 'main')
    await sheet.getByRole('button', { name: 'Add input' }).click()
    await sheet.getByRole('button', { name: 'Add input' }).click()
    await sheet.getByLabel('Input 1 name').fill(' env')
    await sheet.getByLabel('Input 1 value').fill('staging')
    await sheet.getByLabel('Input 2 name').fill('env')
    await sheet.getByRole('button', { name: 'Review and run' }).click()
    await sheet.getByText('Each input name can be used once.').waitFor()
    await sheet.getByLabel('Input 2 name').fill('debug')
    await sheet.getByLabel('Input 2 value').fill('1')
    await sheet.getByLabel('Branch', { exact: true }).fill('nothing-like-it')
    assert.ok(await sheet.getByText('No matching branch.').isVisible())
    await sheet.getByRole('button', { name: 'Review and run' }).click()
    await sheet.getByText('Choose a branch to run on.').waitFor()
    await sheet.getByLabel('Branch', { exact: true }).fill('dev')
    await sheet.getByRole('button', { name: 'develop' }).click()
    await shot(page, 'repos-dispatch-1440')
    assert.deepEqual(await seriousViolations(page), [])
    await sheet.getByRole('button', { name: 'Review and run' }).click()
    const confirm = page.getByRole('dialog', { name: 'Run CI' })
    assert.ok(await confirm.getByText('Starts this workflow on develop in Gitea, as you.').isVisible())
    const sent = page.waitForRequest((r) => r.url().includes('/dispatch'))
    await confirm.getByRole('button', { name: 'Run workflow' }).click()
    const req = await sent
    assert.match(req.url(), /\/workflows\/100\/dispatch$/)
    assert.deepEqual(req.postDataJSON(), { ref: 'develop', inputs: { env: 'staging', debug: '1' } })
    await page.getByText('Workflow started', { exact: true }).waitFor()
    assert.ok(await page.getByText('CI on develop').isVisible())
    await section(page, 'acme/storefront')
      .locator('tbody tr')
      .filter({ hasText: 'workflow dispatch' })
      .first()
      .waitFor()
      .catch(() => undefined)
    await page.close()
  })

  it('syncs and unlinks a repository', async () => {
    const page = await open(users.owner, 'Acme storefront')
    const repo = section(page, 'acme/storefront')
    await repo.getByRole('button', { name: 'Sync now' }).click()
    await page.getByText('Repository synced', { exact: true }).waitFor()
    await repo.getByText('Synced just now').waitFor()
    await repo.getByRole('button', { name: 'Unlink' }).click()
    const dialog = page.getByRole('dialog', { name: 'Unlink acme/storefront' })
    assert.ok(
      await dialog
        .getByText(
          'Removes the repository from this project and deletes its cached runs and CI incidents. Nothing changes in Gitea.',
        )
        .isVisible(),
    )
    await dialog.getByRole('button', { name: 'Unlink repository' }).click()
    await page.getByText('Repository unlinked', { exact: true }).waitFor()
    await repo.waitFor({ state: 'detached' })
    assert.equal(await page.locator('[data-repo-section]').count(), 1)
    await page.close()
  })

  it('a run action refused by Gitea shows the reason above the actions and offers to reconnect', async () => {
    const page = await open(users.developer2, 'Patient portal')
    await section(page, 'greenleaf/patient-portal').locator('tbody tr button').first().click()
    const sheet = page.locator('[data-run-sheet]')
    await sheet.getByRole('button', { name: 'Rerun', exact: true }).click()
    const alert = sheet.getByRole('alert')
    await alert.getByText('Reconnect your Gitea account.').waitFor()
    assert.equal(await alert.getByRole('link', { name: 'Open Gitea settings' }).getAttribute('href'), '/settings/gitea')
    const toast = page.locator('[data-sonner-toast]').filter({ hasText: 'Run action failed' })
    await toast.getByRole('button', { name: 'Reconnect' }).waitFor()
    assert.equal(await sheet.getByRole('button', { name: 'Rerun', exact: true }).isDisabled(), false)
    await page.close()
  })

  it('with Gitea not configured shows only the header, with "Sync now" disabled', async () => {
    await env.ds.dev.settings({ gitea_configured: false })
    const page = await open(users.owner, 'Acme storefront')
    const repo = section(page, 'acme/storefront')
    assert.equal(await repo.getByRole('button', { name: 'Sync now' }).isDisabled(), true)
    assert.equal(await repo.getByRole('tab').count(), 0)
    await page.close()
  })

  it('reads well narrow: rows instead of the table, and the run sheet', async () => {
    const page = await open(users.developer, 'Acme storefront', '', NARROW)
    const repo = section(page, 'acme/storefront')
    await repo.locator('li[data-run]').first().waitFor()
    assert.equal(await repo.locator('table').count(), 0)
    assert.match(await repo.locator('li[data-run="412"]').innerText(), /ci\.yml · main · .+ ago/)
    await shot(page, 'repos-runs-390')
    assert.deepEqual(await seriousViolations(page), [])
    await repo.locator('li[data-run="412"] button').click()
    await page.locator('[data-job-log]').waitFor()
    await shot(page, 'repos-run-sheet-390')
    assert.deepEqual(await seriousViolations(page), [])
    await page.close()
  })
})
