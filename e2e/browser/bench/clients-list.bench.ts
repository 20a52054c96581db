// The client list with the seeded clients against 300 more: time from a navigation to the rows on screen,
// in the running app (sidebar link, the list cached from the last visit) and from a fresh page load.
import type { Page } from 'playwright-core'
import { launchBrowser, signInThroughApi, startDevserver, users } from '../lib/index.ts'

const RUNS = 21
const WARM_UP = 2
const LIMIT = 1.3

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!
const ROW = '[data-client-table] tbody tr'

// Measured inside the page, frame by frame, so the driver's round trips stay out of the figures.
const WATCH_ROWS = `(() => {
  const check = () => {
    if (document.querySelector('${ROW}')) window.__rowsAt = performance.now()
    else requestAnimationFrame(check)
  }
  window.__rowsAt = 0
  requestAnimationFrame(check)
})()`
const rowsAt = (page: Page) =>
  page
    .waitForFunction(() => (window as unknown as { __rowsAt: number }).__rowsAt || 0)
    .then((h) => h.jsonValue() as Promise<number>)

async function setUp(fixture: 'seed' | 'clients-scale') {
  const ds = await startDevserver({ fixture })
  const browser = await launchBrowser()
  const { page } = await browser.newPage({ viewport: { width: 1440, height: 900 } })
  await signInThroughApi(page, users.owner, { baseUrl: ds.url, path: '/notifications' })
  await page.addInitScript(WATCH_ROWS)
  return { ds, browser, page, inApp: [] as number[], fresh: [] as number[], rows: 0 }
}
type Run = Awaited<ReturnType<typeof setUp>>

async function inApp(r: Run) {
  const nav = r.page.getByRole('navigation', { name: 'Main' })
  await nav.locator('[data-nav="inbox"]').click()
  await r.page.waitForURL((u) => u.pathname === '/notifications')
  const t0 = await r.page.evaluate((watch) => {
    ;(0, eval)(watch)
    const link = [...document.querySelectorAll<HTMLAnchorElement>('nav[aria-label="Main"] a')].find(
      (a) => a.textContent?.trim() === 'Clients',
    )!
    const start = performance.now()
    link.click()
    return start
  }, WATCH_ROWS)
  return (await rowsAt(r.page)) - t0
}

async function pageLoad(r: Run) {
  await r.page.goto(`${r.ds.url}/clients`)
  return rowsAt(r.page)
}

// Both servers side by side, measured in turn, so a busy machine weighs on both alike.
const runs = [await setUp('seed'), await setUp('clients-scale')]
try {
  for (let i = 0; i < RUNS + WARM_UP; i++) {
    for (const r of runs) {
      const a = await inApp(r)
      const b = await pageLoad(r)
      if (i >= WARM_UP) {
        r.inApp.push(a)
        r.fresh.push(b)
      }
    }
  }
  for (const r of runs) {
    // Every row, once the later frames have drawn them.
    await r.page.waitForTimeout(500)
    r.rows = await r.page.locator(ROW).count()
  }
} finally {
  for (const r of runs) {
    await r.browser.close()
    await r.ds.stop()
  }
}
const [seeded, scaled] = runs.map((r) => ({ rows: r.rows, inApp: median(r.inApp), fresh: median(r.fresh) })) as [
  { rows: number; inApp: number; fresh: number },
  { rows: number; inApp: number; fresh: number },
]
let failed = false
console.log(`client list, navigation to rows on screen (median of ${RUNS}; 1440x900):`)
for (const [label, key] of [
  ['in the app', 'inApp'],
  ['page load ', 'fresh'],
] as const) {
  const ratio = scaled[key] / seeded[key]
  failed ||= ratio > LIMIT
  console.log(
    `  ${label}  seeded ${seeded.rows} rows ${seeded[key].toFixed(1)} ms   scale ${scaled.rows} rows ${scaled[key].toFixed(1)} ms   ratio ${ratio.toFixed(2)} (limit ${LIMIT})`,
  )
}
if (failed) process.exitCode = 1
