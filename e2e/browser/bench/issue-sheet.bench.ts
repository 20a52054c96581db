// Issue sheet timings in Chromium against the devserver:
//  1. a cached issue opened again, from the request to its description drawn (goal ≤ 150 ms);
//  2. a 60 KB markdown answer from the renderer to its first screen drawn in the sheet (goal ≤ 100 ms),
//     and to the whole answer drawn (long answers are appended in parts after the first screen).
// Median and worst of several runs; run by `make bench`. BENCH_WEB=<folder> measures another built client.
import type { Page } from 'playwright-core'
import { launchBrowser, signInThroughApi, startDevserver, timingLine, users } from '../lib/index.ts'

const RUNS = 15
const fmt = timingLine

const ds = await startDevserver({ web: process.env['BENCH_WEB'] || undefined })
const browser = await launchBrowser()
try {
  const { access_token } = await signInThroughApi(ds.url, users.developer)
  const projects = await ds.call<{ data: { id: string; repos: { id: string; full_name: string }[] }[] }>('/projects', {
    token: access_token,
  })
  const project = projects.body.data.find((p) => p.repos.some((r) => r.full_name === 'acme/storefront'))!
  const repoId = project.repos.find((r) => r.full_name === 'acme/storefront')!.id

  // A 60 KB description: headings, lists, code and tables, as long answers are.
  const block =
    '## Section\n\nSome **bold** text with `code` and a [link](https://example.test).\n\n- one\n- two\n\n| a | b |\n| --- | --- |\n| 1 | 2 |\n\n```ts\nconst x = 1\n```\n\n'
  const big = block.repeat(Math.ceil(60_000 / block.length)).slice(0, 60_000)
  await ds.call(`/project-repos/${repoId}/issues/205`, { token: access_token, method: 'PATCH', body: { body: big } })

  const { page } = await browser.newPage({ viewport: { width: 1440, height: 900 } })
  await signInThroughApi(page, users.developer, { baseUrl: ds.url, path: `/projects/${project.id}` })
  await page.locator('[data-page-heading], main').first().waitFor()

  // From the address change to the description in the document and the next frame painted.
  const open = (number: number) =>
    page.evaluate(
      ({ repoId, number }) =>
        new Promise<number>((done) => {
          const t0 = performance.now()
          const selector = `[data-issue-number="${number}"] [data-issue-description] .md`
          new MutationObserver((_records, observer) => {
            if (!document.querySelector(selector)) return
            observer.disconnect()
            requestAnimationFrame(() => done(performance.now() - t0))
          }).observe(document.body, { subtree: true, childList: true })
          const url = new URL(location.href)
          url.searchParams.set('issue', `${repoId}:${number}`)
          history.pushState(history.state, '', url)
          dispatchEvent(new PopStateEvent('popstate', { state: history.state }))
        }),
      { repoId, number },
    )
  const close = async (page: Page) => {
    await page.keyboard.press('Escape')
    await page.locator('[data-issue-sheet]').waitFor({ state: 'detached' })
  }

  // Warm the caches once, then measure the cached opening.
  await open(218)
  await close(page)
  const cached: number[] = []
  for (let i = 0; i < RUNS; i++) {
    cached.push(await open(218))
    await close(page)
  }
  console.log(fmt('cached issue, open to description drawn', cached, 150))

  // The renderer's answer held until the clock starts, so only the client's share is measured.
  const first: number[] = []
  const whole: number[] = []
  for (let i = 0; i < RUNS; i++) {
    await page.reload()
    await page.locator('main').first().waitFor()
    await page.route('**/markdown', async (route) => {
      const res = await route.fetch()
      const body = await res.body()
      await page.evaluate(() => ((window as unknown as { __t0: number }).__t0 = performance.now()))
      await route.fulfill({ response: res, body })
    })
    const tables = (n: number) =>
      page.waitForFunction(
        (n) => {
          const md = document.querySelector('[data-issue-number="205"] [data-issue-description] .md')
          return md && md.querySelectorAll('table').length >= n
            ? performance.now() - (window as unknown as { __t0: number }).__t0
            : false
        },
        n,
        { polling: 'raf' },
      )
    const firstDrawn = tables(1)
    const wholeDrawn = tables(Math.floor(60_000 / block.length))
    void open(205)
    first.push((await (await firstDrawn).jsonValue()) as number)
    whole.push((await (await wholeDrawn).jsonValue()) as number)
    await page.unroute('**/markdown')
    await close(page)
  }
  console.log(fmt('60 KB markdown answer to its first screen drawn', first, 100))
  console.log(fmt('60 KB markdown answer drawn whole', whole, 100))
} finally {
  await browser.close()
  await ds.stop()
}
