// The Work items list of a project with 271 issues: from a page load to its first 50 rows on screen, and from
// "Next" to the next page's rows. Only one page is ever drawn.
import type { Page } from 'playwright-core'
import { launchBrowser, signInThroughApi, startDevserver, users } from '../lib/index.ts'

const RUNS = 15
const WARM_UP = 2
const ROW = '[data-card-key]'
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!

// Watched inside the page, frame by frame: the time the first row that was not there before is drawn.
const WATCH = `(() => {
  const before = document.querySelector('${ROW}')?.getAttribute('data-card-key') ?? ''
  window.__rowsAt = 0
  const check = () => {
    const k = document.querySelector('${ROW}')?.getAttribute('data-card-key')
    if (k && k !== before) window.__rowsAt = performance.now()
    else requestAnimationFrame(check)
  }
  requestAnimationFrame(check)
})()`
const rowsAt = (page: Page) =>
  page
    .waitForFunction(() => (window as unknown as { __rowsAt: number }).__rowsAt || 0)
    .then((h) => h.jsonValue() as Promise<number>)

const ds = await startDevserver({ fixture: 'issues-scale' })
const browser = await launchBrowser()
const load: number[] = []
const next: number[] = []
let rows = 0
try {
  const tokens = await ds.signIn(users.owner)
  const list = await ds.call<{ data: { id: string; name: string }[] }>('/projects', { token: tokens.access_token })
  const id = list.body.data.find((p) => p.name === 'Shipment tracking')!.id
  const { page } = await browser.newPage({ viewport: { width: 1440, height: 900 } })
  await signInThroughApi(page, users.owner, { baseUrl: ds.url, path: '/notifications' })
  await page.addInitScript(WATCH)
  for (let i = 0; i < RUNS + WARM_UP; i++) {
    await page.goto(`${ds.url}/projects/${id}/work`)
    const a = await rowsAt(page)
    await page.getByText('Page 1 of').waitFor()
    const t0 = await page.evaluate((watch) => {
      ;(0, eval)(watch)
      const button = [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === 'Next')!
      const start = performance.now()
      button.click()
      return start
    }, WATCH)
    const b = (await rowsAt(page)) - t0
    if (i >= WARM_UP) {
      load.push(a)
      next.push(b)
    }
  }
  rows = await page.locator(ROW).count()
} finally {
  await browser.close()
  await ds.stop()
}
console.log(
  `issue list (271 issues, ${rows} rows a page, ${RUNS} runs): page load to rows drawn ${median(load).toFixed(0)} ms median; Next to the next page drawn ${median(next).toFixed(0)} ms median`,
)
