import assert from 'node:assert/strict'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, beforeEach, describe, it } from 'node:test'
import type { BrowserContext, Page } from 'playwright-core'
import { DEMO_PASSWORD, signInThroughApi, users, type SignIn } from '../lib/index.ts'
import { serverAndBrowser, shot } from './frame-support.ts'

const env = serverAndBrowser()
beforeEach(async () => {
  await env.ds.dev.reset()
  await env.ds.dev.clearFaults()
})

const files = mkdtempSync(join(tmpdir(), 'qb-settings-'))
after(() => rmSync(files, { recursive: true, force: true }))

// A 1×1 PNG.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
)

async function open(
  path: string,
  opts: { width?: number; user?: SignIn } = {},
): Promise<{ page: Page; context: BrowserContext }> {
  const width = opts.width ?? 1440
  const context = await env.browser.browser.newContext({
    viewport: { width, height: width > 1000 ? 1000 : 844 },
    locale: 'en-GB',
  })
  const page = await context.newPage()
  await signInThroughApi(page, opts.user ?? users.developer, { baseUrl: env.ds.url, path })
  return { page, context }
}

const toast = (page: Page, title: string) => page.locator('[data-sonner-toast]').filter({ hasText: title })
const section = (page: Page, name: string) => page.getByRole('region', { name })

describe('profile page', () => {
  it('shows the account, saves details, and asks to confirm a new email', async () => {
    const { page, context } = await open('/settings/profile')
    await page.getByRole('heading', { name: 'Profile', level: 1 }).waitFor()
    assert.ok(await page.getByText('Your details, picture and password.').isVisible())
    const account = section(page, 'Account')
    assert.equal(await account.locator('dd').first().textContent(), 'dmitri')
    assert.deepEqual(await account.locator('[data-role-badge]').allTextContents(), ['Developer'])
    assert.match((await account.locator('dd').nth(3).textContent()) ?? '', /^\d{1,2} [A-Z][a-z]+ \d{4}$/)
    assert.equal(await page.locator('#profile-current-password').getAttribute('placeholder'), '••••••••')
    await shot(page, 'settings-profile-1440')

    const details = section(page, 'Details')
    assert.equal(await page.getByLabel('Full name').inputValue(), 'Dmitri Novak')
    // Checks run in order and stop at the first failure.
    await page.getByLabel('Username').fill(' ')
    await page.getByLabel('Full name').fill('')
    await details.getByRole('button', { name: 'Save profile' }).click()
    await details.getByRole('alert').filter({ hasText: 'Username is required.' }).waitFor()
    await page.getByLabel('Username').fill('dmitri')
    await details.getByRole('button', { name: 'Save profile' }).click()
    await details.getByRole('alert').filter({ hasText: 'Full name is required.' }).waitFor()
    await page.getByLabel('Full name').fill('Dmitri N. Novak')
    await page.getByLabel('Email', { exact: true }).fill('dmitri.example')
    await details.getByRole('button', { name: 'Save profile' }).click()
    await details.getByRole('alert').filter({ hasText: 'Enter a valid email address.' }).waitFor()

    // The server's refusal lands under the field it names.
    await page.getByLabel('Email', { exact: true }).fill('dmitri@brightforge.example')
    await page.getByLabel('Username').fill('olivia')
    await details.getByRole('button', { name: 'Save profile' }).click()
    await page.locator('#profile-username-error').filter({ hasText: 'This username is taken.' }).waitFor()

    await page.getByLabel('Username').fill('dmitri')
    await details.getByRole('button', { name: 'Save profile' }).click()
    await toast(page, 'Profile updated').waitFor()
    assert.equal(await page.locator('#profile-username-error').count(), 0)

    await page.getByLabel('Email', { exact: true }).fill('  dmitri.novak@brightforge.example ')
    await details.getByRole('button', { name: 'Save profile' }).click()
    const confirm = toast(page, 'Confirm your new email')
    await confirm.waitFor()
    assert.match((await confirm.textContent()) ?? '', /dmitri\.novak@brightforge\.example/)
    const mail = await env.ds.dev.mail()
    assert.equal(mail.at(-1)?.to, 'dmitri.novak@brightforge.example')
    await shot(page, 'settings-profile-email-confirm')

    await page.reload()
    await page.getByLabel('Full name').waitFor()
    assert.equal(await page.getByLabel('Full name').inputValue(), 'Dmitri N. Novak')
    await context.close()
  })

  it('checks a new password live and in order, and changes it', async () => {
    const { page, context } = await open('/settings/profile')
    const form = section(page, 'Change password')
    await form.waitFor()
    const submit = form.getByRole('button', { name: 'Change password' })
    const alert = (text: string) => form.getByRole('alert').filter({ hasText: text }).waitFor()

    await submit.click()
    await alert('Enter your current password.')
    await page.locator('#profile-current-password').fill(DEMO_PASSWORD)
    await page.locator('#profile-new-password').fill('short')
    const met = async () => form.locator('[data-met="true"]').allTextContents()
    assert.deepEqual(await met(), [])
    await submit.click()
    await alert('New password does not meet all requirements.')
    await page.locator('#profile-new-password').fill('Brand new 1!')
    // White space is dropped as it is typed.
    assert.equal(await page.locator('#profile-new-password').inputValue(), 'Brandnew1!')
    assert.equal((await met()).length, 4)
    await page.locator('#profile-confirm-password').fill('Brandnew1?')
    await page.getByText('Passwords do not match.', { exact: true }).waitFor()
    await submit.click()
    await alert('New passwords do not match.')

    await page.locator('#profile-current-password').fill('wrong-password')
    await page.locator('#profile-confirm-password').fill('Brandnew1!')
    assert.equal(await page.getByText('Passwords do not match.', { exact: true }).count(), 0)
    await submit.click()
    await page.locator('#profile-current-password-error').filter({ hasText: 'The current password is incorrect.' }).waitFor()

    await page.locator('#profile-current-password').fill(DEMO_PASSWORD)
    await submit.click()
    await toast(page, 'Password changed').waitFor()
    for (const id of ['current', 'new', 'confirm']) assert.equal(await page.locator(`#profile-${id}-password`).inputValue(), '')

    const login = await fetch(`${env.ds.url}/api/v1/auth/login`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ username: 'dmitri', password: 'Brandnew1!' }),
    })
    assert.equal(login.status, 200)
    await context.close()
  })

  it('uploads and removes a picture, refuses one over 5 MB, and offers no removal of a Gitea picture', async () => {
    const small = join(files, 'me.png')
    const big = join(files, 'big.png')
    writeFileSync(small, PNG)
    writeFileSync(big, Buffer.concat([PNG, Buffer.alloc(5_242_881 - PNG.length)]))

    const { page, context } = await open('/settings/profile')
    const picture = section(page, 'Profile picture')
    await picture.getByRole('button', { name: 'Upload photo' }).waitFor()
    assert.ok(
      await picture
        .getByText('JPG, PNG or GIF, up to 5 MB. Without one, your Gitea picture is used when your account is linked.')
        .isVisible(),
    )
    assert.equal(await picture.getByRole('button', { name: 'Remove' }).count(), 0)

    await picture.locator('[data-picture-input]').setInputFiles(big)
    await picture.getByRole('alert').filter({ hasText: 'That file is over 5 MB. Choose a smaller photo.' }).waitFor()

    await picture.locator('[data-picture-input]').setInputFiles(small)
    await toast(page, 'Profile picture updated').waitFor()
    await picture.getByRole('button', { name: 'Remove' }).waitFor()
    assert.equal(await picture.getByRole('alert').count(), 0)
    await picture.locator('[data-avatar] img').waitFor()

    await env.ds.dev.fail({ path: '/api/v1/users/me/avatar', method: 'DELETE', status: 500, error: 'storage unavailable' })
    await picture.getByRole('button', { name: 'Remove' }).click()
    await picture.getByRole('alert').filter({ hasText: 'storage unavailable' }).waitFor()
    await env.ds.dev.clearFaults()
    await picture.getByRole('button', { name: 'Remove' }).click()
    await toast(page, 'Profile picture removed').waitFor()
    await picture.getByRole('button', { name: 'Remove' }).waitFor({ state: 'detached' })
    await context.close()

    // The server marks a picture taken from Gitea with "v=g".
    const gitea = await open('/ui-manifest.json')
    await gitea.page.route('**/api/v1/users/me', async (route) => {
      const reply = await route.fetch()
      const body = (await reply.json()) as { data: Record<string, unknown> }
      body.data['avatar_url'] = `/api/v1/users/${String(body.data['id'])}/avatar?v=g5d41402a`
      await route.fulfill({ response: reply, json: body })
    })
    await gitea.page.goto(`${env.ds.url}/settings/profile`)
    await section(gitea.page, 'Profile picture').getByRole('button', { name: 'Upload photo' }).waitFor()
    assert.equal(await section(gitea.page, 'Profile picture').getByRole('button', { name: 'Remove' }).count(), 0)
    await gitea.context.close()
  })
})

describe('settings index', () => {
  it('never shows the index on a wide screen', async () => {
    const context = await env.browser.browser.newContext({ viewport: { width: 1440, height: 1000 } })
    const page = await context.newPage()
    await page.addInitScript(() => {
      new MutationObserver(() => {
        if (document.querySelector('[data-settings-profile-card]')) (window as unknown as { sawIndex: boolean }).sawIndex = true
      }).observe(document, { childList: true, subtree: true })
    })
    await signInThroughApi(page, users.developer, { baseUrl: env.ds.url, path: '/settings' })
    await page.getByRole('heading', { name: 'Profile', level: 1 }).waitFor()
    assert.equal(new URL(page.url()).pathname, '/settings/profile')
    // Back in history the index is not in the way either.
    await page.goto(`${env.ds.url}/settings/about`)
    await page.getByRole('link', { name: 'Profile' }).click()
    await page.goto(`${env.ds.url}/settings`)
    await page.getByRole('heading', { name: 'Profile', level: 1 }).waitFor()
    assert.equal(await page.evaluate(() => (window as unknown as { sawIndex?: boolean }).sawIndex ?? false), false)
    await context.close()
  })

  it('lists the sections with their values on a narrow screen, and each section leads back', async () => {
    const { page, context } = await open('/settings', { width: 390, user: users.owner })
    await page.getByRole('heading', { name: 'Settings', level: 1 }).waitFor()
    const card = page.locator('[data-settings-profile-card]')
    assert.match((await card.textContent()) ?? '', /Olivia Hart\s*olivia@brightforge\.example/)
    const nav = page.getByRole('navigation', { name: 'Settings sections' })
    const labels = await nav
      .locator('[data-settings-entry]')
      .evaluateAll((els) => els.map((e) => e.getAttribute('data-settings-entry')))
    assert.ok(!labels.includes('/settings/profile'))
    assert.equal(labels[0], '/settings/notifications')
    assert.equal(labels.at(-1), '/settings/about')
    assert.deepEqual(await nav.locator('h2').allTextContents(), ['Account', 'Company'])
    const value = (path: string) => nav.locator(`[data-settings-entry="${path}"] [data-settings-value]`).textContent()
    assert.equal(await value('/settings/about'), 'v0.19.0')
    const gitea = (await (
      await fetch(`${env.ds.url}/api/v1/auth/login`, {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify(users.owner),
      })
    ).json()) as { data: { access_token: string } }
    const me = (await (
      await fetch(`${env.ds.url}/api/v1/me/gitea`, { headers: { authorization: `Bearer ${gitea.data.access_token}` } })
    ).json()) as { data: { connected: boolean; login: string } }
    assert.equal(await value('/settings/gitea'), me.data.login || (me.data.connected ? 'Connected' : 'Not connected'))
    await shot(page, 'settings-index-390')

    await nav.locator('[data-settings-entry="/settings/about"]').click()
    await page.getByRole('heading', { name: 'About', level: 1 }).waitFor()
    await shot(page, 'settings-about-390')
    await page.locator('[data-settings-back]').click()
    await page.getByRole('heading', { name: 'Settings', level: 1 }).waitFor()
    await card.click()
    await page.getByRole('heading', { name: 'Profile', level: 1 }).waitFor()
    assert.equal(
      await page
        .locator('[data-settings-back]')
        .textContent()
        .then((t) => t?.trim()),
      'Settings',
    )
    await shot(page, 'settings-profile-390')
    await context.close()
  })
})

describe('about page in a browser', () => {
  it('shows the build, its history, the server and what is new, without the desktop parts', async () => {
    const { page, context } = await open('/settings/about')
    await page.getByRole('heading', { name: 'About', level: 1 }).waitFor()
    assert.ok(await page.getByText('Version and app information.').isVisible())
    assert.equal(await page.locator('[data-about-version]').textContent(), 'v0.19.0')
    assert.equal(await page.locator('[data-about-server]').textContent(), new URL(env.ds.url).host)
    assert.equal(await page.getByRole('button', { name: 'Change server' }).count(), 0)
    assert.equal(await page.getByRole('button', { name: 'Check for updates' }).count(), 0)
    await page.getByRole('heading', { name: "What's new in v0.19.0" }).waitFor()
    // One release: its notes go without a version heading.
    assert.equal(await section(page, "What's new in v0.19.0").locator('h3').count(), 0)
    assert.ok(await page.getByText('Settings open in their own window when you stay signed in.').isVisible())
    await shot(page, 'settings-about-1440')

    await page.getByRole('button', { name: 'Version history' }).click()
    const dialog = page.getByRole('dialog', { name: 'Version history' })
    await dialog.waitFor()
    assert.ok(await dialog.getByText('What changed in earlier versions, newest first.').isVisible())
    assert.deepEqual(await dialog.locator('h3').allTextContents(), ['v0.18.0', 'v0.17.0'])
    await shot(page, 'settings-about-history')
    await page.keyboard.press('Escape')
    await dialog.waitFor({ state: 'detached' })
    await context.close()
  })
})
