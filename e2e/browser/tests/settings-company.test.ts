// The company page of an Owner (name, branding, Gitea organisation and bot token) and the instance page of
// the site administrator.
import assert from 'node:assert/strict'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, beforeEach, describe, it } from 'node:test'
import type { Page } from 'playwright-core'
import { DEMO_COMPANY, users, type SignIn } from '../lib/index.ts'
import { pathOf, serverAndBrowser, shot } from './frame-support.ts'
import { openAs, section, settledViolations, toast } from './settings-support.ts'

const env = serverAndBrowser()
beforeEach(async () => {
  await env.ds.dev.reset()
  await env.ds.dev.clearFaults()
})

const files = mkdtempSync(join(tmpdir(), 'qb-company-'))
after(() => rmSync(files, { recursive: true, force: true }))
const file = (name: string, bytes: Buffer) => {
  const p = join(files, name)
  writeFileSync(p, bytes)
  return p
}
// A 1×1 PNG, and an SVG padded past 512 KB.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
)
const SVG = Buffer.from(
  '<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20" fill="#0a7"/></svg>',
)
const BIG = Buffer.concat([
  Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"><!--'),
  Buffer.alloc(600 * 1024, 'x'),
  Buffer.from('--></svg>'),
])

const open = (path: string, user: SignIn, width = 1280) => openAs(env, path, user, width)

const previewSrc = (page: Page, logo: string) => page.locator(`[data-logo="${logo}"] img`).getAttribute('src')

describe('company page', () => {
  it('renames the company, and the switcher follows', async () => {
    const { page, context } = await open('/settings/company', users.owner)
    await page.getByRole('heading', { name: 'General', level: 1 }).waitFor()
    await section(page, 'Gitea organization').getByText('Set, ends in ••••f3a9').waitFor()
    assert.deepEqual(await settledViolations(page), [])
    await shot(page, 'settings-company-1280')
    const name = section(page, 'Name')
    const field = page.getByLabel('Company name')
    assert.equal(await field.inputValue(), DEMO_COMPANY)
    assert.equal(await name.getByRole('button', { name: 'Save' }).isDisabled(), true)
    await field.fill('   ')
    await name.getByRole('button', { name: 'Save' }).click()
    await name.getByText('Name is required.').waitFor()
    await field.fill('  Brightforge Studio ')
    await name.getByRole('button', { name: 'Save' }).click()
    await toast(page, 'Company renamed').waitFor()
    assert.equal(await name.getByRole('button', { name: 'Save' }).isDisabled(), true)
    // Back in the app, without a reload, the switcher shows the new name.
    await page.getByRole('link', { name: 'Back to app' }).click()
    await page.locator('[data-app-frame]').getByText('Brightforge Studio').first().waitFor()
    await context.close()
  })

  it('uploads, replaces and removes both logos, and refuses a file over 512 KB before sending it', async () => {
    const { page, context } = await open('/settings/company', users.owner)
    const branding = section(page, 'Branding')
    const logo = branding.locator('[data-logo="company-logo"]')
    const cover = branding.locator('[data-logo="cover-logo"]')
    // The demo company has a logo; the cover falls back to it.
    await logo.locator('img').waitFor()
    await cover.getByText('Uses the company logo').waitFor()
    const before = await previewSrc(page, 'company-logo')
    assert.match(before ?? '', /^blob:/)

    await env.ds.dev.clearRequests()
    await branding.locator('[data-logo-input="cover-logo"]').setInputFiles(file('big.svg', BIG))
    await branding.getByRole('alert').filter({ hasText: 'That file is over 512 KB. Choose a smaller logo.' }).waitFor()
    assert.equal((await env.ds.dev.requests({ method: 'PUT' })).length, 0)

    await branding.locator('[data-logo-input="cover-logo"]').setInputFiles(file('mark.svg', SVG))
    await toast(page, 'Cover logo updated').waitFor()
    await cover.locator('img').waitFor()
    await cover.getByRole('button', { name: 'Replace' }).waitFor()
    assert.equal(await branding.getByRole('alert').count(), 0)

    await branding.locator('[data-logo-input="company-logo"]').setInputFiles(file('logo.png', PNG))
    await toast(page, 'Logo updated').waitFor()
    await page.waitForFunction(
      (old) => document.querySelector('[data-logo="company-logo"] img')?.getAttribute('src') !== old,
      before,
    )
    // The old preview's address was let go.
    assert.equal(
      await page.evaluate(
        (u) =>
          fetch(u!).then(
            () => 'alive',
            () => 'released',
          ),
        before,
      ),
      'released',
    )

    await logo.getByRole('button', { name: 'Remove' }).click()
    await toast(page, 'Logo removed').waitFor()
    await logo.getByText('Default logo').waitFor()
    await cover.getByRole('button', { name: 'Remove' }).click()
    await toast(page, 'Cover logo removed').waitFor()
    await cover.getByText('Uses the company logo').waitFor()
    await context.close()
  })

  it('saves the accent colour, checks it, and resets it to the default gold', async () => {
    const { page, context } = await open('/settings/company', users.owner)
    const branding = section(page, 'Branding')
    const field = page.getByLabel('Accent colour', { exact: true })
    await field.waitFor()
    assert.equal(await field.inputValue(), '#b45309')
    const save = branding.getByRole('button', { name: 'Save' })
    assert.equal(await save.isDisabled(), true)
    await field.fill('#12345')
    await branding.getByText('Enter a hex colour like #7b5df9.').waitFor()
    assert.equal(await page.getByLabel('Pick the accent colour').inputValue(), '#b8860b')
    assert.equal(await save.isDisabled(), true)
    await field.fill('#7B5DF9')
    await save.click()
    await toast(page, 'Accent colour saved').waitFor()
    assert.equal(await field.inputValue(), '#7b5df9')
    await branding.getByRole('button', { name: 'Use default' }).click()
    await toast(page, 'Accent colour reset').waitFor()
    assert.equal(await field.inputValue(), '')
    assert.equal(await branding.getByRole('button', { name: 'Use default' }).count(), 0)
    await context.close()
  })

  it('keeps the organization, owners and bot token, with the token never shown back', async () => {
    const { page, context } = await open('/settings/company', users.owner)
    const gitea = section(page, 'Gitea organization')
    await gitea.getByText('Set, ends in ••••f3a9').waitFor()
    const save = gitea.getByRole('button', { name: 'Save' })
    assert.equal(await save.isDisabled(), true)

    const owners = page.getByLabel('Allowed owners')
    await owners.fill('@ACME')
    await owners.press('Enter')
    assert.deepEqual(await gitea.locator('[data-tag]').allTextContents(), ['acme', 'greenleaf'])
    assert.equal(await save.isDisabled(), true)
    await owners.fill('northwind')
    await owners.press(',')
    await gitea.getByRole('button', { name: 'Remove greenleaf' }).click()
    assert.deepEqual(await gitea.locator('[data-tag]').allTextContents(), ['acme', 'northwind'])

    await gitea.getByRole('button', { name: 'Replace' }).click()
    await save.click()
    await gitea.getByText('Enter the new bot token, or cancel the replacement.').waitFor()
    await gitea.getByPlaceholder('Paste the new token').fill('  bot-token-0042-9d7e ')
    await save.click()
    await toast(page, 'Gitea settings saved').waitFor()
    await gitea.getByText('Set, ends in ••••9d7e').waitFor()
    assert.equal(await page.locator('input[type=password]').count(), 0)

    await page.reload()
    await gitea.getByText('Set, ends in ••••9d7e').waitFor()
    assert.deepEqual(await gitea.locator('[data-tag]').allTextContents(), ['acme', 'northwind'])
    assert.doesNotMatch(await page.content(), /bot-token-0042/)

    await gitea.getByRole('button', { name: 'Remove', exact: true }).click()
    await gitea.getByText('The token is removed when you save.').waitFor()
    await gitea.getByRole('button', { name: 'Undo' }).click()
    await gitea.getByRole('button', { name: 'Remove', exact: true }).click()
    await save.click()
    await toast(page, 'Gitea settings saved').waitFor()
    await gitea.getByText('Not set').waitFor()
    await gitea.getByRole('button', { name: 'Set token' }).waitFor()
    await context.close()
  })

  it('reads well on a narrow screen', async () => {
    const { page, context } = await open('/settings/company', users.owner, 320)
    await page.getByRole('heading', { name: 'General', level: 1 }).waitFor()
    await section(page, 'Gitea organization').getByText('Set, ends in ••••f3a9').waitFor()
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), true)
    await shot(page, 'settings-company-320')
    await context.close()
  })

  it('is not open to a member who is not an Owner', async () => {
    const { page, context } = await open('/settings/profile', users.pm)
    await page.getByRole('heading', { name: 'Profile', level: 1 }).waitFor()
    assert.equal(await page.getByRole('link', { name: 'General' }).count(), 0)
    await page.goto(`${env.ds.url}/settings/company`)
    await page.getByRole('heading', { name: 'Access denied' }).waitFor()
    assert.equal(pathOf(page), '/error')
    await context.close()
  })
})

describe('instance page', () => {
  it('saves the Gitea connection, asks for the secrets again for a new address, and rotates the webhook secret', async () => {
    const { page, context } = await open('/settings/instance', users.siteAdmin)
    await page.getByRole('heading', { name: 'Instance', level: 1 }).waitFor()
    const gitea = section(page, 'Gitea')
    await gitea.getByText('Connected to Gitea 1.22.3.').waitFor()
    assert.equal(await page.getByLabel('Service token').getAttribute('placeholder'), '••••51c2')
    assert.equal(await page.getByLabel('OAuth client secret').getAttribute('placeholder'), '••••••••')
    assert.match(
      (await gitea.getByLabel('OAuth redirect URL', { exact: true }).textContent()) ?? '',
      /\/settings\/gitea\/callback$/,
    )
    assert.deepEqual(await settledViolations(page), [])
    await shot(page, 'settings-instance-1280')

    const url = page.getByLabel('Gitea URL')
    // A new path on the same server keeps the secrets.
    await url.fill('https://git.brightforge.example/gitea')
    assert.equal(await gitea.getByText('Changing the Gitea address', { exact: false }).count(), 0)
    await gitea.getByText('Leave empty to keep the current token.').waitFor()
    // Another host needs them again.
    await url.fill('https://gitea.example.org')
    await gitea.getByText('Changing the Gitea address disconnects every member', { exact: false }).waitFor()
    assert.equal(await gitea.getByText('Enter it again for the new address').count(), 2)
    await gitea.getByRole('button', { name: 'Save connection' }).click()
    assert.equal(await page.locator('#instance-service-token-error').textContent(), 'Enter it again for the new address')

    await url.fill('http://gitea.example.org')
    await page.getByLabel('Service token').fill('svc-token-new-8e21')
    await page.getByLabel('OAuth client secret').fill('client-secret-new')
    await gitea.getByRole('button', { name: 'Save connection' }).click()
    await gitea
      .getByRole('alert')
      .filter({ hasText: 'This address uses plain HTTP. Switch to https, or turn on "Allow plain HTTP".' })
      .waitFor()
    await page.getByLabel('Allow plain HTTP (local network only)').click()
    await gitea.getByText('Tokens travel unencrypted. Use this only on a network you trust.').waitFor()
    await gitea.getByRole('button', { name: 'Save connection' }).click()
    await toast(page, 'Connection saved').waitFor()
    await page.waitForFunction(
      () => (document.querySelector('#instance-service-token') as HTMLInputElement | null)?.placeholder === '••••8e21',
    )
    assert.equal(await page.getByLabel('Service token').inputValue(), '')

    await gitea.getByText('No secret yet.').waitFor()
    await gitea.getByRole('button', { name: 'Generate secret' }).click()
    const dialog = page.getByRole('dialog', { name: 'Webhook secret' })
    const secret = (await dialog.locator('code').textContent()) ?? ''
    assert.match(secret, /^whsec_/)
    await dialog.getByRole('button', { name: 'Done' }).click()
    await gitea.getByText('A secret is set.').waitFor()
    await gitea.getByRole('button', { name: 'Regenerate secret' }).waitFor()
    assert.doesNotMatch(env.ds.output(), new RegExp(secret))
    await context.close()
  })

  it('switches organization creation at once, and is closed to everybody but the site admin', async () => {
    const { page, context } = await open('/settings/instance', users.siteAdmin, 390)
    const toggle = page.getByRole('switch', { name: 'Members can create organizations' })
    assert.equal(await toggle.getAttribute('aria-checked'), 'true')
    await toggle.click()
    await toast(page, 'Setting saved').waitFor()
    assert.equal(await toggle.getAttribute('aria-checked'), 'false')
    await shot(page, 'settings-instance-390')
    await context.close()

    const other = await open('/settings/instance', users.owner)
    await other.page.getByRole('heading', { name: 'Access denied' }).waitFor()
    await other.context.close()
  })
})
