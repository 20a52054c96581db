import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core'

export const CHROMIUM = process.env['CHROMIUM_PATH'] || '/usr/bin/chromium'

// --headless comes from `headless: true`; playwright-core adds --no-sandbox and a fresh profile folder itself.
export const CHROMIUM_ARGS = [
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
]

export interface LaunchedBrowser {
  browser: Browser
  /** A new isolated context (its own storage) with a page in it. */
  newPage: (opts?: {
    viewport?: { width: number; height: number }
    locale?: string
  }) => Promise<{ context: BrowserContext; page: Page }>
  close: () => Promise<void>
}

/** Debian's Chromium, headless, driven by playwright-core. */
export async function launchBrowser(): Promise<LaunchedBrowser> {
  const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS, timeout: 60_000 })
  return {
    browser,
    newPage: async (opts = {}) => {
      const context = await browser.newContext({
        viewport: opts.viewport ?? { width: 1280, height: 800 },
        locale: opts.locale ?? 'en-GB',
      })
      return { context, page: await context.newPage() }
    },
    close: () => browser.close(),
  }
}
