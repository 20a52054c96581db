// Benchmark: from a click on "All projects" in the sidebar to the project rows on screen, in headless Chromium,
// with the seeded list and with the 300-project fixture. Prints the medians and their ratio.
// BENCH_WEB=<folder> measures another built client (default apps/web/dist).
import { launchBrowser, signInThroughApi, startDevserver, users } from '../lib/index.ts'

const RUNS = Number(process.env['BENCH_RUNS'] ?? 15)
const LIMIT = 1.5

async function measure(fixture: string): Promise<{ median: number; rows: number }> {
  const ds = await startDevserver({ fixture, web: process.env['BENCH_WEB'] || undefined })
  const b = await launchBrowser()
  try {
    const times: number[] = []
    let rows = 0
    for (let i = 0; i <= RUNS; i++) {
      // Each run in a fresh page, so nothing of the list is cached yet.
      const { page, context } = await b.newPage({ viewport: { width: 1440, height: 900 } })
      await signInThroughApi(page, users.owner, { baseUrl: ds.url, path: '/notifications' })
      const nav = page.getByRole('navigation', { name: 'Main' })
      await nav.getByRole('link', { name: /^All projects/ }).waitFor()
      const t0 = await page.evaluate(() => performance.now())
      await nav.getByRole('link', { name: /^All projects/ }).click()
      await page.locator('[data-project-table] [data-project]').first().waitFor({ state: 'visible' })
      const t1 = await page.evaluate(() => performance.now())
      rows = await page.locator('[data-project-table] [data-project]').count()
      await context.close()
      // The first run warms the server and is left out.
      if (i > 0) times.push(t1 - t0)
    }
    times.sort((x, y) => x - y)
    return { median: times[Math.floor(times.length / 2)]!, rows }
  } finally {
    await b.close()
    await ds.stop()
  }
}

const small = await measure('seed')
const large = await measure('projects-scale')
const ratio = large.median / small.median
console.log(`project list, seed (${small.rows} rows): median ${small.median.toFixed(1)} ms over ${RUNS} runs`)
console.log(`project list, projects-scale (${large.rows} rows): median ${large.median.toFixed(1)} ms over ${RUNS} runs`)
console.log(`ratio ${ratio.toFixed(2)} (limit ${LIMIT})`)
process.exitCode = ratio <= LIMIT ? 0 : 1
