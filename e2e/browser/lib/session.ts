import type { Page } from 'playwright-core'
import { type SignIn, type Tokens, signIn } from '@quillbank/testkit'

/**
 * Sign in through the API. With a page, the tokens go into the page origin's storage as the client keeps them
 * after a sign-in with "Remember me" (`qx:access_token`, `qx:refresh_token`, JSON values), and the page opens
 * `path` (default `/`). With a server address only, the tokens are returned for API calls.
 */
export async function signInThroughApi(
  target: Page | string,
  user: SignIn,
  opts: { baseUrl?: string; path?: string } = {},
): Promise<Tokens> {
  const base = typeof target === 'string' ? target : (opts.baseUrl ?? new URL(target.url()).origin)
  if (!/^https?:/.test(base))
    throw new Error('signInThroughApi: give the server address as baseUrl when the page has not opened it yet')
  const tokens = await signIn(base, user)
  if (typeof target !== 'string') {
    // Any same-origin document that is not the app itself will do for writing the storage.
    await target.goto(`${base}/ui-manifest.json`)
    await target.evaluate((t) => {
      localStorage.setItem('qx:access_token', JSON.stringify(t.access_token))
      localStorage.setItem('qx:refresh_token', JSON.stringify(t.refresh_token))
    }, tokens)
    await target.goto(`${base}${opts.path ?? '/'}`)
  }
  return tokens
}
