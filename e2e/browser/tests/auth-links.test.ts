// The pages reached from e-mailed links and the first set-up: invite, password reset, e-mail verification, setup.
import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import type { Page } from 'playwright-core'
import { DEMO_TOKENS, users } from '../lib/index.ts'
import { pathOf, serverAndBrowser, shot, signInWithForm } from './frame-support.ts'

/** Every API call the page makes, with its body. */
function recordCalls(page: Page): { method: string; path: string; body: unknown }[] {
  const calls: { method: string; path: string; body: unknown }[] = []
  page.on('request', (r) => {
    const u = new URL(r.url())
    if (!u.pathname.startsWith('/api/v1/')) return
    let body: unknown = null
    try {
      body = r.postDataJSON()
    } catch {
      body = r.postData()
    }
    calls.push({ method: r.method(), path: u.pathname.slice(7), body })
  })
  return calls
}

describe('links from e-mails', () => {
  const env = serverAndBrowser()

  it('/invite without a fragment shows "Link not found" without asking the server', async () => {
    const { page, context } = await env.browser.newPage()
    const calls = recordCalls(page)
    await page.goto(`${env.ds.url}/invite`)
    await page.getByRole('heading', { name: 'Link not found' }).waitFor()
    assert.ok(await page.getByText('Check that you copied the whole link from the email.').isVisible())
    assert.deepEqual(
      calls.filter((c) => c.path.startsWith('/invites')),
      [],
    )
    await context.close()
  })

  it('accepts an invite once, hides the token from the address bar, and refuses the link the second time', async () => {
    const { page, context } = await env.browser.newPage()
    const calls = recordCalls(page)
    await page.goto(`${env.ds.url}/invite?utm=mail#${DEMO_TOKENS.invite.valid}`)
    await page.getByRole('heading', { name: 'Accept your invite' }).waitFor()
    assert.equal(page.url(), `${env.ds.url}/invite?utm=mail`)
    assert.equal(await page.title(), 'Accept your invite · Quillbank')
    assert.ok(await page.getByText('Welcome, Noah Fischer. Set up the account for noah.fischer@example.com.').isVisible())
    assert.equal(await page.getByLabel('Username').inputValue(), 'noah')
    const appLink = page.getByRole('link', { name: 'Open in the Quillbank app' })
    assert.equal(await appLink.getAttribute('href'), `quillbank://invite#${DEMO_TOKENS.invite.valid}`)

    const submit = page.getByRole('button', { name: 'Create account' })
    const alert = page.getByRole('alert')
    await page.getByLabel('Password', { exact: true }).fill('weak')
    await submit.click()
    assert.equal((await alert.innerText()).trim(), 'The password does not meet all requirements.')
    await page.getByLabel('Password', { exact: true }).fill('Welcome-aboard1')
    await page.getByLabel('Confirm password').fill('Welcome-aboard2')
    await submit.click()
    assert.equal((await alert.innerText()).trim(), 'The passwords do not match.')
    // A name somebody already has.
    await page.getByLabel('Username').fill('olivia')
    await page.getByLabel('Confirm password').fill('Welcome-aboard1')
    await submit.click()
    await alert.getByText('This username is taken. Choose another.').waitFor()
    await page.getByLabel('Username').fill('noah')
    await submit.click()
    await page.getByRole('heading', { name: 'Account created' }).waitFor()
    assert.ok(await page.getByText('You can sign in with your username and password.').isVisible())
    const accept = calls.filter((c) => c.path === '/invites/accept').at(-1)
    assert.deepEqual(accept?.body, { token: DEMO_TOKENS.invite.valid, username: 'noah', password: 'Welcome-aboard1' })
    await shot(page, 'auth-invite-done')

    await page.getByRole('link', { name: 'Go to sign in' }).click()
    await signInWithForm(page, env.ds.url, 'noah', { password: 'Welcome-aboard1' })

    const again = await env.browser.newPage()
    await again.page.goto(`${env.ds.url}/invite#${DEMO_TOKENS.invite.valid}`)
    await again.page.getByRole('heading', { name: 'This link no longer works' }).waitFor()
    assert.ok(
      await again.page
        .getByText('It has expired, was already used, or was revoked. Ask an administrator to send you a new one.')
        .isVisible(),
    )
    await again.context.close()
    await context.close()
  })

  it('lets an existing account join with one click and sends no password', async () => {
    const { page, context } = await env.browser.newPage()
    const calls = recordCalls(page)
    await page.goto(`${env.ds.url}/invite#${encodeURIComponent(DEMO_TOKENS.invite.existing)}`)
    await page
      .getByText('You have been invited to join Harbor Labs with your existing account (dmitri@brightforge.example).')
      .waitFor()
    assert.equal(await page.locator('input').count(), 0)
    await page.getByRole('button', { name: 'Join company' }).click()
    await page.getByRole('heading', { name: 'You joined' }).waitFor()
    assert.ok(await page.getByText('Harbor Labs is now in your company list. Sign in to open it.').isVisible())
    assert.deepEqual(
      calls.filter((c) => c.path === '/invites/accept').map((c) => c.body),
      [{ token: DEMO_TOKENS.invite.existing }],
    )
    await context.close()
  })

  it('shows expired and unknown links for what they are', async () => {
    const { page, context } = await env.browser.newPage()
    await page.goto(`${env.ds.url}/reset-password#${DEMO_TOKENS.reset.expired}`)
    await page.getByRole('heading', { name: 'This link no longer works' }).waitFor()
    await page.goto(`${env.ds.url}/reset-password#not-a-real-token`)
    await page.getByRole('heading', { name: 'Link not found' }).waitFor()
    await context.close()
  })

  it('keeps a pasted password without its spaces and resets with it', async () => {
    const { page, context } = await env.browser.newPage()
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: env.ds.url })
    await page.goto(`${env.ds.url}/reset-password#${DEMO_TOKENS.reset.valid}`)
    await page.getByRole('heading', { name: 'Choose a new password' }).waitFor()
    assert.ok(await page.getByText('Pick a password you have not used elsewhere.').isVisible())
    await page.evaluate(() => navigator.clipboard.writeText('  New pass 42! '))
    for (const field of ['Password', 'Confirm password']) {
      await page.getByLabel(field, { exact: true }).focus()
      await page.keyboard.press('Control+V')
      assert.equal(await page.getByLabel(field, { exact: true }).inputValue(), 'Newpass42!')
    }
    const rules = await page
      .getByRole('list', { name: 'Password requirements' })
      .locator('li')
      .evaluateAll((lis) =>
        lis.map((li) => `${li.getAttribute('data-met')} ${li.textContent?.replace(/\s*\((not )?met\)\s*$/, '').trim()}`),
      )
    assert.deepEqual(rules, [
      'true 6-100 characters',
      'true One uppercase letter',
      'true One number',
      'true One special character (!@#$%^&* etc.)',
    ])
    await page.getByRole('button', { name: 'Set password' }).click()
    await page.getByRole('heading', { name: 'Password changed' }).waitFor()
    assert.ok(await page.getByText('Sign in with your new password.').isVisible())
    await signInWithForm(page, env.ds.url, users.qa.username, { password: 'Newpass42!' })
    assert.equal(pathOf(page), '/')
    await context.close()
  })

  it('verifies an e-mail address, and sends a refused link to the sign-in', async () => {
    const { page, context } = await env.browser.newPage()
    const { id, code } = DEMO_TOKENS.verify.valid
    await page.goto(`${env.ds.url}/verify_email?id=${id}&code=${code}`)
    await page.getByRole('heading', { name: 'Email verified' }).waitFor()
    assert.ok(await page.getByText('Your email has been verified successfully.').isVisible())
    assert.equal(await page.title(), 'Verify email · Quillbank')
    await page.goto(`${env.ds.url}/verify_email?id=${id}&code=${code}`)
    await page.waitForURL((u) => u.pathname === '/login')
    await page.goto(`${env.ds.url}/verify_email?status=error`)
    await page.getByRole('heading', { name: 'Verification failed' }).waitFor()
    assert.ok(await page.getByText('This link is invalid or has expired. Request a new verification email.').isVisible())
    await context.close()
  })
})

describe('first set-up', () => {
  const env = serverAndBrowser({ fixture: 'empty' })

  it('refuses a wrong token, then sets the server up and signs in', async () => {
    const { page, context } = await env.browser.newPage()
    await page.goto(`${env.ds.url}/login`)
    await page.waitForURL((u) => u.pathname === '/setup')
    await page.getByRole('heading', { name: 'Set up Quillbank' }).waitFor()
    const alert = page.getByRole('alert')
    const submit = page.getByRole('button', { name: 'Set up Quillbank' })
    await submit.click()
    assert.equal((await alert.innerText()).trim(), 'Fill in every field.')

    await page.getByLabel('Setup token').fill('not-the-token')
    await page.getByLabel('Organization name').fill('Northwind Studio')
    await page.getByLabel('Full name').fill('Ada Admin')
    await page.getByLabel('Username').fill('ada')
    await page.getByLabel('Email').fill('ada@northwind.example')
    await page.getByLabel('Password').fill('First-admin1')
    await submit.click()
    await alert.getByText('The token is wrong or expired. Restart the server to print a new one in its log.').waitFor()
    await shot(page, 'auth-setup-wrong-token')

    await page.getByLabel('Setup token').fill(` ${await env.ds.dev.setupToken()} `)
    await submit.click()
    await page.waitForURL((u) => u.pathname === '/')
    // Set up now: the setup page sends people to the sign-in.
    await page.goto(`${env.ds.url}/setup`)
    await page.waitForURL((u) => u.pathname === '/' || u.pathname === '/login')
    await context.close()
  })
})
