// The sprint page with a month of daily burndown, from a navigation inside the app to the burndown chart drawn
// (goal ≤ 500 ms): after Home is loaded afresh (the chart library and the page's data not loaded yet), and again
// with both loaded. Median and worst of several runs; run by `make bench`.
import { launchBrowser, signInThroughApi, startDevserver, users } from '../lib/index.ts'

const RUNS = 15
const GOAL_MS = 500
const stats = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b)
  return { median: s[Math.floor(s.length / 2)]!, worst: s[s.length - 1]! }
}
const fmt = (name: string, xs: number[]) => {
  const { median, worst } = stats(xs)
  return `${name}: median ${median.toFixed(1)} ms, worst ${worst.toFixed(1)} ms over ${xs.length} runs (goal ≤ ${GOAL_MS} ms)`
}

const ds = await startDevserver()
const browser = await launchBrowser()
try {
  const { access_token } = await signInThroughApi(ds.url, users.owner)
  const projects = await ds.call<{ data: { id: string; name: string }[] }>('/projects', { token: access_token })
  const store = projects.body.data.find((p) => p.name === 'Acme storefront')!
  const sprints = await ds.call<{ data: { id: string; state: string }[] }>(`/sprints?scope=project&scope_id=${store.id}`, {
    token: access_token,
  })
  const active = sprints.body.data.find((s) => s.state === 'active')!
  const rows = await ds.call<{ data: unknown[] }>(`/sprints/${active.id}/burndown`, { token: access_token })
  console.log(`sprint ${active.id}: ${rows.body.data.length} days of burndown`)

  const { page } = await browser.newPage({ viewport: { width: 1440, height: 900 } })
  await signInThroughApi(page, users.owner, { baseUrl: ds.url, path: '/' })
  await page.locator('#main h1').first().waitFor()

  // From the address change to the chart's first frame painted.
  const visit = () =>
    page.evaluate(
      (path) =>
        new Promise<number>((done, fail) => {
          const t0 = performance.now()
          setTimeout(() => fail(new Error('the burndown was not drawn within 10 s')), 10_000)
          // No named inner functions: the runner's compiler would wrap them in a helper the page does not have.
          new MutationObserver((_records, observer) => {
            if (!document.querySelector('[data-burndown] [data-chart-drawn]')) return
            observer.disconnect()
            requestAnimationFrame(() => done(performance.now() - t0))
          }).observe(document.body, { subtree: true, childList: true, attributes: true })
          history.pushState(history.state, '', path)
          dispatchEvent(new PopStateEvent('popstate', { state: history.state }))
        }),
      `/sprints/${active.id}`,
    )
  const home = async () => {
    await page.evaluate(() => {
      history.pushState(history.state, '', '/')
      dispatchEvent(new PopStateEvent('popstate', { state: history.state }))
    })
    await page.locator('[data-burndown]').waitFor({ state: 'detached' })
  }

  const cold: number[] = []
  for (let i = 0; i < RUNS; i++) {
    await page.goto(`${ds.url}/`)
    // Home drawn: the router is ready for the next navigation.
    await page.locator('#main h1').first().waitFor()
    cold.push(await visit())
  }
  console.log(fmt('sprint page after Home is loaded afresh, navigation to burndown drawn', cold))

  const warm: number[] = []
  for (let i = 0; i < RUNS; i++) {
    await home()
    warm.push(await visit())
  }
  console.log(fmt('sprint page visited again, navigation to burndown drawn', warm))
} finally {
  await browser.close()
  await ds.stop()
}
