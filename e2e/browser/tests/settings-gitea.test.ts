// The personal Gitea connection in a browser: the fake Gitea sign-in there and back, disconnecting, an
// expired connection, and a desktop sign-in that ends in a browser tab.
import assert from 'node:assert/strict'
import { beforeEach, describe, it } from 'node:test'
import type { Page } from 'playwright-core'
import { users, type SignIn } from '../lib/index.ts'
import { pathOf, serverAndBrowser, shot } from './frame-support.ts'
import { openAs, settledViolations, toast } from './settings-support.ts'

const env = serverAndBrowser()
beforeEach(async () => {
  await env.ds.dev.reset()
  await env.ds.dev.clearFaults()
})

const open = (path: string, user: SignIn, width = 1280) => openAs(env, path, user, width)

const connection = (page: Page) => page.getByRole('region', { name: 'Connection' })

describe('Gitea connection', () => {
  it('disconnects, then connects again through the Gitea sign-in', async () => {
    const { page, context } = await open('/settings/gitea', users.developer)
    await page.getByRole('heading', { name: 'Gitea connection', level: 1 }).waitFor()
    const box = connection(page)
    await box.getByText('Connected', { exact: true }).waitFor()
    assert.equal(await box.locator('dd').nth(1).textContent(), 'dmitri')
    assert.deepEqual(await settledViolations(page), [])
    await shot(page, 'settings-gitea-connected-1280')

    await box.getByRole('button', { name: 'Disconnect' }).click()
    const dialog = page.getByRole('dialog', { name: 'Disconnect Gitea' })
    await dialog.getByText('Your stored Gitea tokens are deleted.', { exact: false }).waitFor()
    await dialog.getByRole('button', { name: 'Disconnect' }).click()
    await toast(page, 'Gitea disconnected').waitFor()
    await box
      .getByText('Not connected. Connect to change issues and boards, and to rerun, cancel or start workflows, as yourself.')
      .waitFor()
    await shot(page, 'settings-gitea-not-connected-1280')

    await box.getByRole('button', { name: 'Connect Gitea' }).click()
    await page.waitForURL((u) => u.pathname === '/fake-gitea/login/oauth/authorize')
    await page.getByRole('button', { name: 'Authorize' }).click()
    await toast(page, 'Gitea connected').waitFor()
    await page.waitForURL((u) => u.pathname === '/settings/gitea' && u.search === '')
    await box.getByText('Connected', { exact: true }).waitFor()
    assert.equal(await box.locator('dd').nth(1).textContent(), 'dmitri')
    assert.match((await box.locator('dd').nth(2).textContent()) ?? '', /^\d{1,2} [A-Z][a-z]{2} \d{4}, \d{2}:\d{2}$/)
    await context.close()
  })

  it('shows what went wrong when the sign-in is refused or the account belongs to another member', async () => {
    const { page, context } = await open('/settings/gitea', users.readOnly)
    await connection(page).getByRole('button', { name: 'Connect Gitea' }).click()
    await page.getByRole('button', { name: 'Cancel' }).click()
    await page.getByRole('heading', { name: 'Connecting Gitea' }).waitFor()
    await page.getByRole('alert').filter({ hasText: 'The request was denied in Gitea.' }).waitFor()
    // The code and state do not stay in the address.
    assert.equal(new URL(page.url()).search, '')
    await shot(page, 'settings-gitea-callback-error')
    assert.deepEqual(await settledViolations(page), [])

    await page.getByRole('link', { name: 'Back to Gitea settings' }).click()
    await connection(page).getByRole('button', { name: 'Connect Gitea' }).click()
    await page.getByLabel('Gitea account').fill('olivia')
    await page.getByRole('button', { name: 'Authorize' }).click()
    await page.getByRole('alert').filter({ hasText: 'That Gitea account is already connected to another member.' }).waitFor()

    // A state that was already used, or never issued, has expired.
    await page.goto(`${env.ds.url}/settings/gitea/callback?code=abc&state=made-up`)
    await page.getByRole('alert').filter({ hasText: 'The connection expired. Try again.' }).waitFor()
    await context.close()
  })

  it('an expired connection asks for a reconnection on the page, and the banner leads there', async () => {
    const { page, context } = await open('/', users.developer2)
    const banner = page.locator('[data-gitea-banner]')
    await banner.getByText('Your Gitea connection expired. Reconnect to keep making changes.').waitFor()
    await banner.getByRole('link', { name: 'Reconnect' }).click()
    await page.waitForURL((u) => u.pathname === '/settings/gitea')
    const box = connection(page)
    await box.getByText('Your Gitea connection expired. Reconnect to keep making changes.').waitFor()
    assert.equal(await banner.count(), 0)
    assert.ok(await box.getByRole('button', { name: 'Reconnect Gitea' }).isVisible())
    await shot(page, 'settings-gitea-expired-1280')
    await context.close()
  })

  it('says when Gitea sign-in is not set up', async () => {
    await env.ds.dev.settings({ gitea_configured: false })
    const { page, context } = await open('/settings/gitea', users.developer, 360)
    await page.getByText('Gitea sign-in is not set up.').waitFor()
    await context.close()
  })

  it('hands a desktop sign-in that ends in a browser tab to the app, without a session', async () => {
    const context = await env.browser.browser.newContext({ viewport: { width: 390, height: 800 }, locale: 'en-GB' })
    const page = await context.newPage()
    await page.goto(`${env.ds.url}/settings/gitea/callback?code=c1&state=desktop.k1&code=c2`)
    await page.getByText('Opening Quillbank to finish connecting Gitea. You can close this tab afterwards.').waitFor()
    const link = page.getByRole('link', { name: 'Open Quillbank' })
    assert.equal(await link.getAttribute('href'), 'quillbank://settings/gitea/callback?code=c1&state=desktop.k1')
    // Nothing on this page needs a session, so nothing sends the tab to the sign-in page.
    await page.waitForLoadState('networkidle')
    assert.equal(pathOf(page), '/settings/gitea/callback')
    assert.equal(new URL(page.url()).search, '')
    await shot(page, 'settings-gitea-handover-390')
    await context.close()
  })
})
