// A 5 MB job log in the run sheet, in Chromium against the devserver's `actions-scale` fixture:
//  1. a click on the run to the log's last line drawn (goal ≤ 500 ms), jobs and log loaded on the way;
//  2. the log of a running job refreshed while it grows: the longest task each append causes (goal ≤ 50 ms).
// Median and worst of several runs; run by `make bench`.
import type { Page } from 'playwright-core'
import { launchBrowser, signInThroughApi, startDevserver, timingLine, users } from '../lib/index.ts'

const RUNS = 11
const APPENDS = 10
const fmt = timingLine

const ds = await startDevserver({ fixture: 'actions-scale' })
const browser = await launchBrowser()
try {
  const { access_token } = await signInThroughApi(ds.url, users.owner)
  const projects = await ds.call<{ data: { id: string; name: string }[] }>('/projects', { token: access_token })
  const project = projects.body.data.find((p) => p.name === 'Acme storefront')!
  const repoId = async () =>
    (
      await ds.call<{ data: { repos: { id: string; full_name: string }[] } }>(`/projects/${project.id}`, { token: access_token })
    ).body.data.repos.find((r) => r.full_name === 'acme/storefront')!.id
  const { page } = await browser.newPage({ viewport: { width: 1440, height: 900 } })
  await signInThroughApi(page, users.owner, { baseUrl: ds.url, path: `/projects/${project.id}/repos` })
  const repo = page.locator('[data-repo-section="acme/storefront"]')
  const row = (title: string) => repo.locator('tbody tr').filter({ hasText: title }).locator('button')
  await row('Big log: failed').waitFor()

  // The same observer for both parts; the opening's long tasks are printed too, to show it sees them.
  await page.evaluate(() => {
    const w = window as unknown as { __long: number[] }
    w.__long = []
    new PerformanceObserver((list) => list.getEntries().forEach((e) => w.__long.push(e.duration))).observe({ type: 'longtask' })
  })
  const close = async (p: Page) => {
    await p.keyboard.press('Escape')
    await p.locator('[data-run-sheet]').waitFor({ state: 'detached' })
  }

  // From the click to the failed job's last line in the document and the next frame painted.
  const opened: number[] = []
  let lines = 0
  for (let i = 0; i < RUNS; i++) {
    const button = await row('Big log: failed').elementHandle()
    opened.push(
      await page.evaluate(
        (el) =>
          new Promise<number>((done) => {
            const t0 = performance.now()
            // No named functions in here: the runner's compiler would wrap them in a helper the page lacks.
            new MutationObserver((_r, observer) => {
              if (
                ![...document.querySelectorAll('[data-job-log] [data-line]')].some((n) => n.textContent?.includes('exit code 1.'))
              )
                return
              observer.disconnect()
              requestAnimationFrame(() => done(performance.now() - t0))
            }).observe(document.body, { subtree: true, childList: true, characterData: true })
            ;(el as HTMLElement).click()
          }),
        button,
      ),
    )
    lines = Number(await page.locator('[data-job-log]').getAttribute('data-lines'))
    await close(page)
  }
  const openLong = await page.evaluate(() => (window as unknown as { __long: number[] }).__long)
  const runs = (
    await ds.call<{ data: { title: string; gitea_run_id: number }[] }>(`/project-repos/${await repoId()}/runs`, {
      token: access_token,
    })
  ).body.data
  const big = runs.find((r) => r.title === 'Big log: failed')!
  const jobs = (
    await ds.call<{ data: { id: number }[] }>(`/project-repos/${await repoId()}/runs/${big.gitea_run_id}/jobs`, {
      token: access_token,
    })
  ).body.data
  const text = (await ds.call<string>(`/project-repos/${await repoId()}/jobs/${jobs[1]!.id}/logs`, { token: access_token })).body
  console.log(
    `log of ${lines} lines, ${(Buffer.byteLength(text) / 1e6).toFixed(2)} MB; longest task while opening: ${Math.max(0, ...openLong).toFixed(0)} ms`,
  )
  console.log(fmt('5 MB log, click to its end drawn', opened, 500))

  // The running job's log, refreshed while it grows: every long task from the click on "Refresh" until the
  // new end is drawn counts against that append.
  await row('Big log: running').click()
  const sheet = page.locator('[data-run-sheet]')
  await sheet.locator('[data-job="test"]').click()
  await sheet.getByRole('button', { name: 'Refresh' }).waitFor()
  await sheet.locator('[data-job-log]').waitFor()
  const worstTask: number[] = []
  const grown: number[] = []
  for (let i = 0; i < APPENDS; i++) {
    await page.waitForTimeout(1_000)
    const before = Number(await sheet.locator('[data-job-log]').getAttribute('data-lines'))
    await page.evaluate(() => ((window as unknown as { __long: number[] }).__long = []))
    await sheet.getByRole('button', { name: 'Refresh' }).click()
    await page.waitForFunction((n) => Number(document.querySelector('[data-job-log]')?.getAttribute('data-lines')) > n, before)
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 100))))
    const long = await page.evaluate(() => (window as unknown as { __long: number[] }).__long)
    worstTask.push(Math.max(0, ...long))
    grown.push(Number(await sheet.locator('[data-job-log]').getAttribute('data-lines')) - before)
    const atEnd = await sheet
      .locator('[data-job-log]')
      .evaluate((el) => Math.abs(el.scrollHeight - el.clientHeight - el.scrollTop) < 2)
    if (!atEnd) throw new Error('the log did not follow its end')
  }
  console.log(`growing log: ${grown.join(', ')} new lines per append, always scrolled to the end`)
  console.log(fmt('growing log, longest task per append (0 = none over 50 ms)', worstTask, 50))
} finally {
  await browser.close()
  await ds.stop()
}
