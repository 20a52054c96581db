// Clients at 1440 and 390 px: the list and its filters, adding a client, contacts, sharing an Owner-only client,
// the onboarding checklist and converting a prospect.
import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import type { Page } from 'playwright-core'
import { signInThroughApi, users } from '../lib/index.ts'
import { pathOf, serverAndBrowser, seriousViolations, shot } from './frame-support.ts'

const WIDE = { width: 1440, height: 900 }
const NARROW = { width: 390, height: 844 }

/** Toasts from the last action would otherwise be part of the scan. */
async function scan(page: Page) {
  for (const close of await page.locator('[data-sonner-toast] [data-close-button]').all())
    await close.click().catch(() => undefined)
  await page
    .locator('[data-sonner-toast]')
    .first()
    .waitFor({ state: 'detached' })
    .catch(() => undefined)
  return seriousViolations(page)
}

async function openClient(page: Page, name: string) {
  await page.locator('[data-client-table]').getByRole('link', { name }).click()
  await page.waitForURL(/\/clients\/[0-9a-f-]{36}/)
  await page.locator('h1[data-page-heading]').getByText(name).waitFor()
}

describe('clients', () => {
  const env = serverAndBrowser()

  it('lists clients with dots, owners and locks, keeps its filters in the URL, and clears them', async () => {
    const { page, context } = await env.browser.newPage({ viewport: WIDE })
    await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: '/clients' })
    const table = page.locator('[data-client-table]')
    await table.getByRole('link', { name: 'Acme Outdoor' }).waitFor()
    const names = await table.locator('tbody tr td:nth-child(2) a').allInnerTexts()
    assert.ok(names.includes('Nordic Freight') && !names.includes('Lumen Architects') && !names.includes('Solstice Hotels'))
    assert.ok(await table.locator('tr', { hasText: 'Nordic Freight' }).getByRole('img', { name: 'Owner only' }).isVisible())
    assert.match(await table.locator('tr', { hasText: 'Greenleaf Clinics' }).innerText(), /Paula Mendes/)
    await shot(page, 'clients-list-1440')
    assert.deepEqual(await scan(page), [])

    await page.getByRole('radio', { name: 'Paused' }).click()
    await page.waitForURL((u) => u.searchParams.get('status') === 'paused')
    await table.getByRole('link', { name: 'Lumen Architects' }).waitFor()
    assert.ok(await table.locator('tr', { hasText: 'Lumen Architects' }).getByText('Unassigned').isVisible())
    await page.getByRole('searchbox', { name: 'Search clients' }).fill('zzz')
    await page.waitForURL((u) => u.searchParams.get('search') === 'zzz')
    await page.getByRole('heading', { name: 'No clients match' }).waitFor()
    await page.getByRole('button', { name: 'Clear filters' }).click()
    await page.waitForURL((u) => u.search === '')
    assert.equal(await page.getByRole('searchbox', { name: 'Search clients' }).inputValue(), '')
    await context.close()
  })

  it('at 390 px shows rows with badges and chevrons', async () => {
    const { page, context } = await env.browser.newPage({ viewport: NARROW })
    await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: '/clients?status=all' })
    const rows = page.locator('[data-client-rows]')
    await rows.getByText('Acme Outdoor').waitFor()
    assert.match(await rows.locator('li', { hasText: 'Lumen Architects' }).innerText(), /Paused/)
    assert.match(await rows.locator('li', { hasText: 'Greenleaf Clinics' }).innerText(), /0 services · Paula Mendes/)
    await shot(page, 'clients-list-390')
    assert.deepEqual(await scan(page), [])
    await context.close()
  })

  it('adds a client, lands on its page, and adds and edits a contact', async () => {
    const { page, context } = await env.browser.newPage({ viewport: WIDE })
    await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: '/clients' })
    await page.getByRole('button', { name: 'Add client' }).first().click()
    const sheet = page.getByRole('dialog', { name: 'Add client' })
    await sheet.getByRole('button', { name: 'Add client' }).click()
    await sheet.getByText('Name is required.').waitFor()
    await sheet.getByLabel('Name', { exact: true }).fill('  Kestrel Books ')
    await sheet.getByLabel('Email').fill('not-an-address')
    await sheet.getByLabel('Account owner').selectOption({ label: 'Paula Mendes' })
    await shot(page, 'client-sheet-1440')
    assert.deepEqual(await scan(page), [])
    await sheet.getByRole('button', { name: 'Add client' }).click()
    await sheet.getByText('not a valid e-mail address').waitFor()
    await sheet.getByLabel('Email').fill('shop@kestrel.example')
    await sheet.getByRole('button', { name: 'Add client' }).click()
    await page.waitForURL(/\/clients\/[0-9a-f-]{36}$/)
    await page.locator('h1[data-page-heading]').getByText('Kestrel Books').waitFor()
    assert.equal(await page.getByRole('tab', { selected: true }).innerText(), 'Services')
    await page.getByRole('heading', { name: 'No services yet' }).waitFor()

    await page.getByRole('tab', { name: 'Details' }).click()
    await page.getByText('No contacts yet. Add the people the team can reach at this client.').waitFor()
    await page.getByRole('button', { name: 'Add contact' }).click()
    const dialog = page.getByRole('dialog', { name: 'Add contact' })
    await dialog.getByLabel('Name').fill('Rosa Park')
    await dialog.getByLabel('Role').fill('Owner')
    await dialog.getByLabel('Phone').fill('+34 600 000 000')
    assert.deepEqual(await scan(page), [])
    await dialog.getByRole('button', { name: 'Add contact' }).click()
    const contacts = page.locator('[data-contacts]')
    await contacts.getByText('Rosa Park').waitFor()
    assert.equal(await contacts.getByRole('link', { name: '+34 600 000 000' }).getAttribute('href'), 'tel:+34600000000')
    await page.getByRole('button', { name: 'Actions for Rosa Park' }).click()
    await page.getByRole('menuitem', { name: 'Edit' }).click()
    const edit = page.getByRole('dialog', { name: 'Edit contact' })
    assert.equal(await edit.getByLabel('Name').inputValue(), 'Rosa Park')
    await edit.getByLabel('Email').fill('rosa@kestrel.example')
    await edit.getByRole('button', { name: 'Save changes' }).click()
    await contacts.getByRole('link', { name: 'rosa@kestrel.example' }).waitFor()
    await shot(page, 'client-details-1440')
    assert.deepEqual(await scan(page), [])
    await context.close()
  })

  it('makes a client Owner only and shares it; the button stays off for the same people', async () => {
    const { page, context } = await env.browser.newPage({ viewport: WIDE })
    await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: '/clients' })
    await openClient(page, 'Acme Outdoor')
    await page.getByRole('tab', { name: 'Details' }).click()
    const panel = page.locator('[data-owner-only-panel]')
    await panel.getByRole('switch').click()
    const confirm = page.getByRole('dialog', { name: 'Make this client Owner only' })
    await confirm.waitFor()
    assert.deepEqual(await scan(page), [])
    await confirm.getByRole('button', { name: 'Make Owner only' }).click()
    await page.getByText('Client is now Owner only').waitFor()
    await page.locator('header').getByText('Owner only').first().waitFor()
    const save = panel.getByRole('button', { name: 'Save sharing' })
    await save.waitFor()
    assert.equal(await save.isDisabled(), true)
    await panel.locator('#client-shares').click()
    const options = page.getByRole('option')
    await options.first().waitFor()
    const labels = await options.allInnerTexts()
    assert.ok(labels.some((l) => l.includes('Dmitri Novak (@dmitri)')))
    assert.ok(!labels.some((l) => l.includes('Olivia Hart')))
    await page.getByRole('option', { name: /Dmitri Novak/ }).click()
    await page.keyboard.press('Escape')
    assert.equal(await save.isDisabled(), false)
    assert.deepEqual(await scan(page), [])
    await save.click()
    await page.getByText('Sharing saved').waitFor()
    await page.waitForFunction(
      () =>
        (document.querySelector('[data-owner-only-panel] button[type=submit]') as HTMLButtonElement | null)?.disabled === true,
    )
    // Dmitri now sees it; Paula, without Owner-only rights and not chosen, no longer does.
    const dmitri = await env.ds.signIn('dmitri')
    const paula = await env.ds.signIn('paula')
    const names = async (token: string) =>
      ((await env.ds.call('/clients', { token })).body.data as { name: string }[]).map((c) => c.name)
    assert.ok((await names(dmitri.access_token)).includes('Acme Outdoor'))
    assert.ok(!(await names(paula.access_token)).includes('Acme Outdoor'))
    await panel.getByRole('switch').click()
    await page
      .getByRole('dialog', { name: 'Make this client visible again' })
      .getByRole('button', { name: 'Make visible' })
      .click()
    await page.getByText('Client is no longer Owner only').waitFor()
    await context.close()
  })

  it('ticks a checklist item twice quickly with one request, and converts the prospect', async () => {
    const { page, context } = await env.browser.newPage({ viewport: WIDE })
    await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: '/clients' })
    const list = (await env.ds.call('/clients?status=prospect', { token: (await env.ds.signIn('olivia')).access_token })).body
      .data as { id: string; name: string }[]
    const solstice = list.find((c) => c.name === 'Solstice Hotels')!
    await page.goto(`${env.ds.url}/clients/${solstice.id}?tab=projects`)
    await page.locator('[data-onboarding-checklist]').getByText('2 of 4 done').waitFor()
    assert.deepEqual(await page.getByRole('tab').allInnerTexts(), ['Onboarding', 'Details'])
    assert.equal(await page.getByRole('link', { name: 'Onboarding' }).getAttribute('href'), '/onboarding')
    await shot(page, 'client-onboarding-1440')
    assert.deepEqual(await scan(page), [])

    await env.ds.dev.clearRequests()
    // Two clicks in one go, faster than any answer.
    await page.evaluate(() => {
      const box = document.querySelector<HTMLInputElement>('input[aria-label="Mark Kickoff meeting held as done"]')!
      box.click()
      box.click()
    })
    await page.getByText('3 of 4 done').waitFor()
    await page.waitForFunction(() => !document.querySelector('[data-onboarding-checklist] input[type=checkbox]:disabled'))
    const patches = (await env.ds.dev.requests({ method: 'PATCH' })).filter((r) => r.path.startsWith('/api/v1/onboarding-tasks/'))
    assert.equal(patches.length, 1)
    assert.equal(await page.getByRole('checkbox', { name: 'Mark Kickoff meeting held as not done' }).isChecked(), true)
    await page.locator('[data-onboarding-checklist]').getByText('Olivia Hart').first().waitFor()

    await page.getByRole('button', { name: 'Convert to client' }).click()
    const dialog = page.getByRole('dialog', { name: 'Convert Solstice Hotels to a client' })
    assert.match(await dialog.innerText(), /1 checklist item is still open\./)
    await dialog.getByRole('button', { name: 'Convert to client' }).click()
    await page.getByText('Solstice Hotels is now a client').waitFor()
    await page.getByRole('tab', { name: 'Services', selected: true }).waitFor()
    assert.equal(await page.getByRole('link', { name: 'Clients' }).first().getAttribute('href'), '/clients')
    assert.match((await page.getByRole('tab').allInnerTexts()).join('|'), /^Onboarding\s*1\|Services\|Projects/)
    await context.close()
  })

  it('deletes a client with the singular texts and goes back to the list; a missing client says so', async () => {
    const { page, context } = await env.browser.newPage({ viewport: NARROW })
    await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: '/clients?status=archived' })
    await page.locator('[data-client-rows]').getByText('Old Town Bakery').click()
    await page.locator('h1[data-page-heading]').getByText('Old Town Bakery').waitFor()
    await shot(page, 'client-page-390')
    await page.getByRole('button', { name: 'Client actions' }).click()
    await page.getByRole('menuitem', { name: 'Delete' }).click()
    const dialog = page.getByRole('dialog', { name: 'Delete Old Town Bakery' })
    assert.match(await dialog.innerText(), /Deletes Old Town Bakery, its 0 services and 0 monitors\. Check history is lost\./)
    await dialog.getByRole('button', { name: 'Delete client' }).click()
    await page.waitForURL((u) => u.pathname === '/clients')
    assert.equal(pathOf(page), '/clients')
    await page.goto(`${env.ds.url}/clients/00000000-0000-4000-a000-000000000000`)
    await page.getByRole('heading', { name: 'Client not found' }).waitFor()
    await page.getByRole('link', { name: 'Back to clients' }).waitFor()
    await context.close()
  })
  it('creates a client board from the empty Board tab', async () => {
    const { page, context } = await env.browser.newPage({ viewport: WIDE })
    await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: '/clients?status=paused' })
    await openClient(page, 'Lumen Architects')
    await page.getByRole('tab', { name: 'Board' }).click()
    await page.getByRole('heading', { name: 'This client has no board yet' }).waitFor()
    await page.getByRole('button', { name: 'Create board' }).click()
    const dialog = page.getByRole('dialog', { name: 'Create board' })
    assert.equal(await dialog.getByLabel('Title').inputValue(), 'Lumen Architects')
    assert.deepEqual(await scan(page), [])
    await dialog.getByRole('button', { name: 'Create board' }).click()
    await page.getByText('Board created').waitFor()
    await page.getByRole('region', { name: 'Lumen Architects board' }).waitFor()
    await shot(page, 'client-board-1440')
    await context.close()
  })
})
