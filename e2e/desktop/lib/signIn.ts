import type { App } from './app.ts'
import { waitUntil } from '@quillbank/testkit'

/** The page's route, from its hash. */
export const hashOf = (app: App) => app.browser.execute(() => decodeURIComponent(location.hash)) as Promise<string>

/** Signs in through the form in the current window and waits for the app frame; `remember` keeps the sign-in in the keychain. */
export async function signInWithForm(
  app: App,
  username: string,
  password: string,
  opts: { remember?: boolean } = {},
): Promise<void> {
  await app.browser.execute(() => void (location.hash = '#/login'))
  await waitUntil(() => app.browser.$('#login-username').isExisting(), 15_000, 'the sign-in form')
  await (await app.browser.$('#login-username')).setValue(username)
  await (await app.browser.$('#login-password')).setValue(password)
  if (opts.remember) await (await app.browser.$('input[type=checkbox]')).click()
  await (await app.browser.$('button[type=submit]')).click()
  await waitUntil(async () => !(await hashOf(app)).startsWith('#/login'), 20_000, 'leaving the sign-in page')
  await waitUntil(() => app.browser.execute(() => !!document.querySelector('[data-app-frame]')), 15_000, 'the app frame')
}
