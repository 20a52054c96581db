// Shared by the sign-in and frame suites: signing in through the form, axe scans, screenshots, waiting.
import { mkdirSync } from 'node:fs'
import { join } from 'node:path'
import { after, before } from 'node:test'
import type { Locator, Page } from 'playwright-core'
import {
  DEMO_PASSWORD,
  type DevserverOptions,
  type LaunchedBrowser,
  REPO,
  type StartedDevserver,
  launchBrowser,
  startDevserver,
} from '../lib/index.ts'

export const ARTIFACTS = join(REPO, 'e2e/browser/artifacts')
const AXE = join(REPO, 'node_modules/axe-core/axe.min.js')

export async function shot(page: Page, name: string): Promise<string> {
  mkdirSync(ARTIFACTS, { recursive: true })
  const file = join(ARTIFACTS, `${name}.png`)
  await page.screenshot({ path: file })
  return file
}

export interface AxeViolation {
  id: string
  impact: string | null
  help: string
  targets: string[]
}

/** Serious and critical accessibility violations on the page as it stands. */
export async function seriousViolations(page: Page): Promise<AxeViolation[]> {
  await page.addScriptTag({ path: AXE })
  const found = await page.evaluate(async () => {
    const axe = (window as unknown as { axe: { run: (c: unknown, o: unknown) => Promise<{ violations: any[] }> } }).axe
    const r = await axe.run(document, { resultTypes: ['violations'] })
    return r.violations.map((v) => ({
      id: v.id,
      impact: v.impact,
      help: v.help,
      targets: v.nodes.map((n: any) => n.target.join(' ')),
    }))
  })
  return found.filter((v) => v.impact === 'serious' || v.impact === 'critical')
}

/** Signs in through the form and waits until the page has left /login. */
export async function signInWithForm(
  page: Page,
  base: string,
  username: string,
  opts: { remember?: boolean; password?: string; query?: string } = {},
) {
  await page.goto(`${base}/login${opts.query ?? ''}`)
  await page.locator('#login-username').fill(username)
  await page.locator('#login-password').fill(opts.password ?? DEMO_PASSWORD)
  if (opts.remember) await page.getByLabel('Remember me').check()
  await page.getByRole('button', { name: 'Sign in' }).click()
  await page.waitForURL((u) => u.pathname !== '/login', { timeout: 15_000 })
}

export const pathOf = (page: Page) => new URL(page.url()).pathname

/** The storage keys of the sign-in, as the page holds them. */
export async function tokenKeys(page: Page): Promise<{ local: string[]; session: string[] }> {
  return page.evaluate(() => ({
    local: Object.keys(localStorage)
      .filter((k) => /token/.test(k))
      .sort(),
    session: Object.keys(sessionStorage)
      .filter((k) => /token/.test(k))
      .sort(),
  }))
}

/** Each element's text as a screen reader meets it: hidden parts left out, white space collapsed. */
export function spokenTexts(locator: Locator): Promise<string[]> {
  // No named inner functions: the runner's compiler would wrap them in a helper the page does not have.
  return locator.evaluateAll((els) =>
    els.map((el) => {
      let out = ''
      const stack: Node[] = [el]
      while (stack.length) {
        const n = stack.pop()!
        if (n.nodeType === Node.TEXT_NODE) {
          out += n.textContent ?? ''
          continue
        }
        if (!(n instanceof Element) || n.getAttribute('aria-hidden') === 'true') continue
        const own = n.getAttribute('aria-label')
        if (own && n !== el) {
          out += ` ${own} `
          continue
        }
        out += ' '
        stack.push(...[...n.childNodes].reverse())
      }
      return out.replace(/\s+/g, ' ').trim()
    }),
  )
}

/** A devserver and a browser for the enclosing suite: started before its tests, always stopped after them. */
export function serverAndBrowser(opts: DevserverOptions = {}): { ds: StartedDevserver; browser: LaunchedBrowser } {
  const env = {} as { ds: StartedDevserver; browser: LaunchedBrowser }
  before(async () => {
    ;[env.ds, env.browser] = await Promise.all([startDevserver(opts), launchBrowser()])
  })
  after(async () => {
    await env.browser?.close()
    await env.ds?.stop()
  })
  return env
}
