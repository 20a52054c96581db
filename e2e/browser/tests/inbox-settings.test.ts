import assert from 'node:assert/strict'
import { beforeEach, describe, it } from 'node:test'
import type { BrowserContext, Page } from 'playwright-core'
import { signInThroughApi, users } from '../lib/index.ts'
import { serverAndBrowser } from './frame-support.ts'

const env = serverAndBrowser()
beforeEach(async () => {
  await env.ds.dev.reset()
  await env.ds.dev.clearFaults()
  await env.ds.dev.clearRequests()
})

async function settingsPage(opts: { timezoneId?: string } = {}): Promise<{ page: Page; context: BrowserContext }> {
  const context = await env.browser.browser.newContext({
    viewport: { width: 1280, height: 1000 },
    locale: 'en-GB',
    timezoneId: opts.timezoneId,
  })
  const page = await context.newPage()
  await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: '/settings/notifications' })
  await page.getByRole('heading', { name: 'Notifications', level: 1 }).waitFor()
  return { page, context }
}

const puts = async (path: string) => (await env.ds.dev.requests({ path: `/api/v1${path}`, method: 'PUT' })).length

describe('notification settings', () => {
  it('sends one save for several quick changes of what to send, and keeps it', async () => {
    const { page, context } = await settingsPage()
    await page.getByLabel('Only selected clients and projects').check()
    const projects = page.getByRole('group', { name: 'Projects' }).getByRole('checkbox')
    await projects.first().waitFor()
    for (const i of [0, 1, 2]) await projects.nth(i).check()
    await projects.nth(1).uncheck()
    await page.getByText('Saved', { exact: true }).waitFor()
    assert.equal(await puts('/me/push/prefs'), 1)
    // "Saved" goes after a while.
    await page.getByText('Saved', { exact: true }).waitFor({ state: 'detached', timeout: 5_000 })

    await page.reload()
    await page.getByRole('group', { name: 'Projects' }).getByRole('checkbox').first().waitFor()
    const checked = await page
      .getByRole('group', { name: 'Projects' })
      .getByRole('checkbox')
      .evaluateAll((boxes) => boxes.map((b) => (b as HTMLInputElement).checked))
    assert.deepEqual(checked.slice(0, 3), [true, false, true])
    const nordic = page.getByRole('group', { name: 'Clients' }).locator('label').filter({ hasText: 'Nordic Freight' })
    assert.equal(await nordic.getByText('Owner only').count(), 1)
    assert.ok(
      await page
        .getByText(
          'Notifications not tied to a client or project, like mentions and your hit list reminders, always come through.',
        )
        .isVisible(),
    )

    await env.ds.dev.fail({ path: '/api/v1/me/push/prefs', method: 'PUT', status: 400, error: 'project_ids: unknown project' })
    await page.getByLabel('Everything I can see').check()
    await page.getByRole('alert').filter({ hasText: 'project_ids: unknown project' }).waitFor()
    await context.close()
  })

  it("saves the digest with every change, offers the browser's zone and restores a change the server refused", async () => {
    const { page, context } = await settingsPage({ timezoneId: 'America/Chicago' })
    const hour = page.getByLabel('Send at')
    const zone = page.getByLabel('Timezone')
    await hour.waitFor()
    assert.equal((await hour.locator('option').allTextContents()).length, 24)
    const zones = await zone.locator('option').allTextContents()
    assert.ok(zones.includes('America/Chicago (this browser)'), zones.join(', '))
    assert.equal(zones.at(0), 'Europe/Lisbon')

    await hour.selectOption('17')
    await page.locator('[data-sonner-toast]').filter({ hasText: 'Notification settings saved' }).waitFor()
    const [saved] = await env.ds.dev.requests({ path: '/api/v1/me/notification-prefs', method: 'PUT' })
    assert.ok(saved)

    await env.ds.dev.fail({
      path: '/api/v1/me/notification-prefs',
      method: 'PUT',
      status: 400,
      error: 'timezone: unknown time zone',
    })
    await zone.selectOption('Asia/Tokyo')
    await page
      .locator('[data-sonner-toast]')
      .filter({ hasText: 'Could not save settings' })
      .filter({ hasText: 'timezone: unknown time zone' })
      .waitFor()
    await page.waitForFunction(() => (document.getElementById('digest-zone') as HTMLSelectElement).value !== 'Asia/Tokyo')

    // Switched off, the hour and zone cannot change.
    await page.getByRole('switch', { name: 'Daily email digest' }).click()
    await page.waitForFunction(() => (document.getElementById('digest-hour') as HTMLSelectElement).disabled)
    await page.reload()
    await page.getByLabel('Send at').waitFor()
    assert.equal(await page.getByLabel('Send at').inputValue(), '17')
    assert.ok(await page.getByLabel('Timezone').isDisabled())
    await context.close()
  })

  it("shows this browser's state, the devices and a failed subscription", async () => {
    const { page, context } = await settingsPage()
    await page.getByText('Off on this device').waitFor()
    assert.ok(await page.getByText('Chrome on macOS').isVisible())
    assert.match(
      (await page
        .getByText(/^Added /)
        .first()
        .textContent()) ?? '',
      /^Added \d{1,2} [A-Z][a-z]{2}, \d\d:\d\d · (Last delivered \d{1,2} [A-Z][a-z]{2}, \d\d:\d\d|Nothing delivered yet)$/,
    )
    // Not on: no test button.
    assert.equal(await page.getByRole('button', { name: 'Send test notification' }).count(), 0)

    // This machine has no push service: subscribing fails, the error shows and the state is read again.
    await context.grantPermissions(['notifications'], { origin: env.ds.url })
    await page.getByRole('switch', { name: 'Notify this device' }).click()
    await page.getByRole('alert').first().waitFor()
    await page.getByText('Off on this device').waitFor()
    assert.equal(await page.getByRole('switch', { name: 'Notify this device' }).getAttribute('aria-checked'), 'false')
    await context.close()

    await env.ds.dev.settings({ push_enabled: false })
    const off = await settingsPage()
    await off.page.getByText("Browser notifications aren't set up on this server.").waitFor()
    assert.equal(await off.page.getByRole('switch', { name: 'Notify this device' }).count(), 0)
    // The digest panel is there in any case.
    assert.ok(await off.page.getByRole('switch', { name: 'Daily email digest' }).isVisible())
    await off.context.close()
  })
})
