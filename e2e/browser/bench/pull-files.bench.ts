// Files tab timings on the 60-file, 6,000-line pull request, in Chromium against the devserver:
//  1. the Files tab clicked → the first diff rows on screen painted (goal ≤ 400 ms; includes the file list request);
//  2. every file opened, then scrolled top to bottom in 600 px steps, one per frame: the longest task (goal ≤ 50 ms);
//  3. a keystroke in a line comment form → its echo painted, p95 (goal ≤ 16 ms).
// Run by `make bench`.
import { launchBrowser, percentile as pct, signInThroughApi, startDevserver, users } from '../lib/index.ts'

const RUNS = 9

const ds = await startDevserver()
const browser = await launchBrowser()
try {
  const state = (await ds.call<{ pulls: { pulls: { number: number; repo_id: string }[] } }>('/__dev/state')).body
  const repoId = state.pulls.pulls.find((p) => p.number === 240)!.repo_id
  const { page } = await browser.newPage({ viewport: { width: 1440, height: 900 } })
  await signInThroughApi(page, users.owner, { baseUrl: ds.url, path: `/pulls/${repoId}/240` })

  const opened: number[] = []
  for (let i = 0; i < RUNS; i++) {
    await page.reload()
    await page.getByRole('heading', { level: 1 }).waitFor()
    const t = await page.evaluate<number>(`
        new Promise((done) => {
          const tab = [...document.querySelectorAll('[role="tab"]')].find((x) => x.textContent.includes('Files'))
          const t0 = performance.now()
          const check = () => {
            const row = document.querySelector('.diff-row')
            if (row && row.getBoundingClientRect().top < innerHeight) requestAnimationFrame(() => done(performance.now() - t0))
            else requestAnimationFrame(check)
          }
          tab.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0 }))
          tab.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }))
          tab.click()
          check()
        })`)
    opened.push(t)
  }
  console.log(
    `Files tab opened → visible diff drawn: median ${pct(opened, 50).toFixed(1)} ms, worst ${Math.max(...opened).toFixed(1)} ms over ${RUNS} runs (goal ≤ 400 ms)`,
  )

  // Open every folded file, then scroll the whole diff.
  const folded = page.locator('button[aria-expanded="false"][aria-controls^="pull-file-"]')
  while ((await folded.count()) > 0) await folded.first().click()
  const rows = await page.evaluate(() => document.querySelectorAll('[aria-controls^="pull-file-"][aria-expanded="true"]').length)
  const scroll = await page.evaluate<{ longest: number; count: number; steps: number }>(`
      new Promise((done) => {
        let el = document.querySelector('.diff-row')
        while (el && !(el.scrollHeight > el.clientHeight && /(auto|scroll)/.test(getComputedStyle(el).overflowY))) el = el.parentElement
        const box = el || document.scrollingElement
        box.scrollTop = 0
        const tasks = []
        const obs = new PerformanceObserver((list) => list.getEntries().forEach((e) => tasks.push(e.duration)))
        obs.observe({ type: 'longtask', buffered: false })
        let steps = 0
        const step = () => {
          const before = box.scrollTop
          box.scrollTop += 600
          steps++
          if (box.scrollTop === before) {
            setTimeout(() => {
              obs.disconnect()
              done({ longest: Math.max(0, ...tasks), count: tasks.length, steps })
            }, 200)
          } else requestAnimationFrame(step)
        }
        requestAnimationFrame(step)
      })`)
  console.log(
    `scroll the whole diff (${rows} files open, ${scroll.steps} steps): longest task ${scroll.longest.toFixed(1)} ms, ${scroll.count} tasks over 50 ms (goal: none over 50 ms)`,
  )

  // A keystroke in a line comment form to its echo on screen.
  await page.locator('[aria-controls="pull-file-0"]').scrollIntoViewIfNeeded()
  await page.waitForTimeout(300)
  await page.locator('.diff-row.diff-add').first().getByRole('button').click()
  const area = page.getByRole('textbox', { name: /^Comment on line \d+$/ })
  await area.waitFor()
  // The same probe, given the text area to watch.
  const probe = (selector: string) => `{
    const w = window
    w.__echo = []
    w.__last = []
    w.__work = []
    const ta = document.querySelector('${selector}')
    ta.addEventListener('keydown', () => (w.__t0 = performance.now()), { capture: true })
    ta.addEventListener('input', () => {
      // Each key from its own keydown: keys can come faster than frames. __last is the earlier figure, from the
      // latest keydown, which under-counts keys that share a frame.
      const t0 = w.__t0
      // The page's own share: handlers, the redraw of the form and layout, before the frame is produced.
      Promise.resolve().then(() => Promise.resolve()).then(() => {
        void document.body.offsetHeight
        w.__work.push(performance.now() - t0)
      })
      requestAnimationFrame(() => setTimeout(() => {
        w.__echo.push(performance.now() - t0)
        w.__last.push(performance.now() - w.__t0)
      }, 0))
    })
  }`
  const typeAndRead = async (target: typeof area) => {
    for (let i = 0; i < 120; i++) await target.press(i % 30 === 29 ? 'Enter' : 'a')
    await page.waitForTimeout(200)
    return {
      echo: await page.evaluate<number[]>('window.__echo'),
      last: await page.evaluate<number[]>('window.__last'),
      work: await page.evaluate<number[]>('window.__work'),
    }
  }
  await page.evaluate(probe('textarea[aria-label^="Comment on line"]'))
  const { echo, last, work } = await typeAndRead(area)
  console.log(
    `keystroke in a line comment → echo: p95 ${pct(echo, 95).toFixed(1)} ms, median ${pct(echo, 50).toFixed(1)} ms over ${echo.length} keys (goal p95 ≤ 16 ms); from the latest keydown (earlier method): p95 ${pct(last, 95).toFixed(1)} ms`,
  )
  console.log(
    `keystroke in a line comment → page work done (handlers, redraw, layout): p95 ${pct(work, 95).toFixed(1)} ms, median ${pct(work, 50).toFixed(1)} ms`,
  )

  // The browser's own floor: a bare text area on an empty page, timed the same way. A key lands anywhere in a
  // frame, so waiting for the next one alone has a p95 near the frame time.
  await page.setContent('<textarea aria-label="bare"></textarea>')
  await page.evaluate(probe('textarea'))
  const bare = await typeAndRead(page.getByRole('textbox', { name: 'bare' }))
  console.log(
    `floor: keystroke in a bare text area → echo: p95 ${pct(bare.echo, 95).toFixed(1)} ms, median ${pct(bare.echo, 50).toFixed(1)} ms over ${bare.echo.length} keys; earlier method p95 ${pct(bare.last, 95).toFixed(1)} ms`,
  )
} finally {
  await browser.close()
  await ds.stop()
}
