// Home's cumulative layout shift in headless Chromium, at the shell's default window (1280×800), a phone and
// the usual desktop sizes: the signed-in owner opens "/", every shift until the page has settled is summed.
// Run: node --import tsx e2e/browser/bench/home-cls.ts [runs]   (needs apps/web built; make bench runs it)
import { launchBrowser, signInThroughApi, startDevserver, users } from '../lib/index.ts'

const RUNS = Number(process.argv[2] ?? 5)
const VIEWPORTS = [
  { width: 1280, height: 800 },
  { width: 390, height: 844 },
  { width: 1024, height: 768 },
  { width: 1440, height: 900 },
  { width: 1920, height: 1080 },
]

const ds = await startDevserver()
const browser = await launchBrowser()
try {
  for (const viewport of VIEWPORTS) {
    const scores: number[] = []
    for (let i = 0; i < RUNS; i++) {
      const { page, context } = await browser.newPage({ viewport })
      await page.addInitScript(() => {
        const w = window as unknown as { __cls: number }
        w.__cls = 0
        new PerformanceObserver((list) => {
          for (const e of list.getEntries() as unknown as { value: number; hadRecentInput: boolean }[]) {
            if (!e.hadRecentInput) w.__cls += e.value
          }
        }).observe({ type: 'layout-shift', buffered: true })
      })
      await signInThroughApi(page, users.owner, { baseUrl: ds.url, path: '/' })
      await page.waitForLoadState('networkidle')
      await page.waitForTimeout(1500)
      scores.push(await page.evaluate(() => (window as unknown as { __cls: number }).__cls))
      await context.close()
    }
    scores.sort((a, b) => a - b)
    const median = scores[Math.floor(scores.length / 2)]!
    console.log(
      `home CLS ${viewport.width}x${viewport.height}: median ${median.toFixed(3)}, max ${scores.at(-1)!.toFixed(3)} (${RUNS} runs)`,
    )
  }
} finally {
  await browser.close()
  await ds.stop()
}
