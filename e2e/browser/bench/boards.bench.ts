// Board benchmark on the 10 × 100 fixture in headless Chromium: navigation to every card drawn, and drop → card
// drawn in its new place over 30 real mouse drags. Prints median and p95 in milliseconds.
import { launchBrowser, signInThroughApi, startDevserver, users } from '../lib/index.ts'
import { medianP95Line } from '@quillbank/testkit'

const RUNS = Number(process.env['BOARD_BENCH_RUNS'] ?? 10)
const MOVES = 30
const CARDS = 1000

const line = (name: string, xs: number[]) => console.log(medianP95Line(name, xs))

const ds = await startDevserver({ fixture: 'boards-scale' })
const browser = await launchBrowser()
try {
  const { page, context } = await browser.newPage({ viewport: { width: 1920, height: 1080 } })
  const tokens = await ds.signIn(users.owner)
  const projects = (await ds.call<{ data: { id: string; name: string }[] }>('/projects', { token: tokens.access_token })).body
    .data
  const id = projects.find((p) => p.name === 'Acme storefront')!.id
  await signInThroughApi(page, users.developer, { baseUrl: ds.url, path: `/projects/${id}/board` })
  // The board opens on "All issues" (its address keeps the choice): the sprint filter would leave the
  // fixture's cards off it.
  await page.getByRole('button', { name: 'All issues', exact: true }).click()
  await page.waitForFunction((n) => document.querySelectorAll('li[data-card-key]').length >= n, CARDS)
  const boardPath = await page.evaluate(() => location.pathname + location.search)

  const nav: number[] = []
  for (let i = 0; i < RUNS; i++) {
    await page.getByRole('navigation', { name: 'Main' }).getByRole('link', { name: 'Overview' }).first().click()
    await page.waitForFunction(() => document.querySelectorAll('li[data-card-key]').length === 0)
    // From an in-app navigation to the board (as the browser's history does it) to the frame after the last
    // card is in the page. A string, so the runner's compiler adds no helpers the page lacks.
    const ms = await page.evaluate<number>(`new Promise((done) => {
      const t0 = performance.now()
      history.pushState(history.state, '', ${JSON.stringify(boardPath)})
      dispatchEvent(new PopStateEvent('popstate', { state: history.state }))
      const tick = () => (document.querySelectorAll('li[data-card-key]').length >= ${CARDS} ? requestAnimationFrame(() => done(performance.now() - t0)) : requestAnimationFrame(tick))
      tick()
    })`)
    nav.push(ms)
  }
  line('board navigation to 1,000 cards drawn', nav)

  // Drops: the first card of a column to the top of the next one, by mouse.
  const drops: number[] = []
  await page.evaluate(
    `window.__drops = []; document.addEventListener('drop', () => window.__drops.push(performance.now()), true)`,
  )
  for (let i = 0; i < MOVES; i++) {
    const cols = page.locator('[data-column-id]')
    const from = cols
      .nth(i % 3)
      .locator('ol > li[data-card-key]')
      .first()
    const key = (await from.getAttribute('data-card-key'))!
    const target = cols
      .nth((i % 3) + 1)
      .locator('ol > li[data-card-key]')
      .first()
    const a = (await from.boundingBox())!
    const b = (await target.boundingBox())!
    const watch = page.evaluate<number>(`new Promise((done) => {
      const target = document.querySelectorAll('[data-column-id]')[${(i % 3) + 1}]
      const tick = () => (target.querySelector('li[data-card-key="' + CSS.escape(${JSON.stringify(key)}) + '"]') ? requestAnimationFrame(() => done(performance.now())) : requestAnimationFrame(tick))
      tick()
    })`)
    await page.mouse.move(a.x + a.width / 2, a.y + 12)
    await page.mouse.down()
    await page.mouse.move(a.x + a.width / 2 + 4, a.y + 16, { steps: 3 })
    await page.mouse.move(b.x + b.width / 2, b.y + 8, { steps: 8 })
    await page.mouse.up()
    const drawn = await watch
    const dropAt = await page.evaluate<number>('window.__drops.at(-1)')
    drops.push(drawn - dropAt)
    await page.waitForResponse((r) => r.request().method() === 'GET' && /\/boards\/\d+$/.test(new URL(r.url()).pathname))
  }
  line('drop to card drawn in its new place', drops)
  await context.close()
} finally {
  await browser.close()
  await ds.stop()
}
