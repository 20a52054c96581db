// Shared by the settings suites: a signed-in page at a width, and axe once the page has settled.
import type { BrowserContext, Page } from 'playwright-core'
import { signInThroughApi, type LaunchedBrowser, type SignIn, type StartedDevserver } from '../lib/index.ts'
import { seriousViolations } from './frame-support.ts'

export async function openAs(
  env: { ds: StartedDevserver; browser: LaunchedBrowser },
  path: string,
  user: SignIn,
  width = 1280,
): Promise<{ page: Page; context: BrowserContext }> {
  const context = await env.browser.browser.newContext({
    viewport: { width, height: width > 1000 ? 1000 : 800 },
    locale: 'en-GB',
  })
  const page = await context.newPage()
  await signInThroughApi(page, user, { baseUrl: env.ds.url, path })
  return { page, context }
}

/** After the page transition: a half-faded page has no contrast to speak of. */
export async function settledViolations(page: Page) {
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running'))
  return seriousViolations(page)
}

export const toast = (page: Page, title: string) => page.locator('[data-sonner-toast]').filter({ hasText: title }).first()
export const section = (page: Page, name: string) => page.getByRole('region', { name })
