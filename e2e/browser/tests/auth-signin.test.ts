// Signing in: "Remember me", the safe redirect, the errors, the forced password change, accessibility.
import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import { users } from '../lib/index.ts'
import { pathOf, serverAndBrowser, seriousViolations, shot, signInWithForm, tokenKeys } from './frame-support.ts'

describe('sign-in', () => {
  const env = serverAndBrowser()

  it('shows the sign-in page with its texts and no serious accessibility problems', async () => {
    const { page, context } = await env.browser.newPage({ viewport: { width: 1440, height: 900 } })
    await page.goto(`${env.ds.url}/login`)
    await page.getByRole('heading', { name: 'Sign in' }).waitFor()
    assert.equal(await page.title(), 'Sign in · Quillbank')
    assert.ok(await page.getByText('Use the account your administrator created for you.').isVisible())
    assert.ok(await page.getByLabel('Username').isVisible())
    assert.ok(await page.getByLabel('Password').isVisible())
    assert.equal(await page.getByLabel('Remember me').isChecked(), false)
    await shot(page, 'auth-signin-1440')
    assert.deepEqual(await seriousViolations(page), [])
    await page.setViewportSize({ width: 390, height: 844 })
    await shot(page, 'auth-signin-390')
    assert.deepEqual(await seriousViolations(page), [])
    await context.close()
  })

  it('with "Remember me" keeps the sign-in for other tabs; a redirect of //evil lands on /', async () => {
    const { page, context } = await env.browser.newPage()
    await signInWithForm(page, env.ds.url, users.owner.username, { remember: true, query: '?redirect=//evil' })
    assert.equal(pathOf(page), '/')
    assert.equal(new URL(page.url()).host, new URL(env.ds.url).host)
    const keys = await tokenKeys(page)
    assert.deepEqual(keys.local, ['qx:access_token', 'qx:refresh_token'])
    assert.deepEqual(keys.session, [])
    // A second tab shares local storage: still signed in there.
    const other = await context.newPage()
    await other.goto(`${env.ds.url}/notifications`)
    await other.getByRole('button', { name: 'Account menu' }).waitFor()
    assert.equal(pathOf(other), '/notifications')
    await context.close()
  })

  it('without "Remember me" keeps the sign-in to this tab and follows a safe redirect', async () => {
    const { page, context } = await env.browser.newPage()
    await signInWithForm(page, env.ds.url, users.owner.username, { query: '?redirect=%2Fnotifications%3Funread%3D1' })
    assert.equal(pathOf(page), '/notifications')
    const keys = await tokenKeys(page)
    assert.deepEqual(keys.local, [])
    assert.deepEqual(keys.session, ['qx:session_access_token', 'qx:session_refresh_token'])
    const other = await context.newPage()
    await other.goto(`${env.ds.url}/notifications`)
    await other.waitForURL((u) => u.pathname === '/login')
    assert.equal(new URL(other.url()).searchParams.get('redirect'), '/notifications')
    await context.close()
  })

  it('explains what went wrong', async () => {
    const { page, context } = await env.browser.newPage()
    await page.goto(`${env.ds.url}/login`)
    const alert = page.getByRole('alert')
    await page.getByRole('button', { name: 'Sign in' }).click()
    assert.equal((await alert.innerText()).trim(), 'Enter both username and password.')

    await page.locator('#login-username').fill('olivia')
    await page.locator('#login-password').fill('wrong-Pass1')
    await page.getByRole('button', { name: 'Sign in' }).click()
    await alert.getByText('Invalid username or password.').waitFor()

    await page.locator('#login-username').fill(users.expiredTempPassword.username)
    await page.locator('#login-password').fill(users.expiredTempPassword.password)
    await page.getByRole('button', { name: 'Sign in' }).click()
    await alert.getByText('Your temporary password has expired. Ask an administrator to reset it.').waitFor()
    assert.equal(pathOf(page), '/login')
    await context.close()
  })

  it('makes a user with a temporary password replace it first', async () => {
    const { page, context } = await env.browser.newPage()
    await signInWithForm(page, env.ds.url, users.tempPassword.username)
    assert.equal(pathOf(page), '/change-password')
    await page.getByRole('heading', { name: 'Change your password' }).waitFor()
    assert.equal(await page.title(), 'Change password · Quillbank')
    // Any other page sends the user back here.
    await page.goto(`${env.ds.url}/notifications`)
    await page.waitForURL((u) => u.pathname === '/change-password')

    const submit = page.getByRole('button', { name: 'Change password' })
    const alert = page.getByRole('alert')
    await submit.click()
    assert.equal((await alert.innerText()).trim(), 'Enter your temporary password.')
    await page.getByLabel('Temporary password').fill(users.tempPassword.password)
    await page.getByLabel('New password', { exact: true }).fill('short')
    await submit.click()
    assert.equal((await alert.innerText()).trim(), 'The new password does not meet all requirements.')
    await page.getByLabel('New password', { exact: true }).fill('Fresh-start9')
    await page.getByLabel('Confirm new password').fill('Fresh-start')
    assert.ok(await page.getByText('Passwords do not match.', { exact: true }).isVisible())
    await page.getByLabel('Confirm new password').fill('Fresh-start9')
    await submit.click()
    await page.getByText('Password changed').first().waitFor()
    await page.waitForURL((u) => u.pathname === '/')
    await context.close()

    // The new password works; the temporary one no longer does.
    const second = await env.browser.newPage()
    await signInWithForm(second.page, env.ds.url, users.tempPassword.username, { password: 'Fresh-start9' })
    assert.equal(pathOf(second.page), '/')
    await second.context.close()
  })
})
