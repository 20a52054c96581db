// In the real shell: a 60 KB markdown description, already rendered and cached, opened again in the issue
// sheet until it is drawn whole (every table in the document and the next frame painted). The client's
// share only: no request is made for it. Median and worst of several openings, and the same for a short
// description, which is what the sheet itself costs.
// Usage: QUILLBANK_BIN=<shell> e2e/desktop/run.sh bench/markdown-render.ts
import { launchApp, makeProfile, startDevserver, waitUntil } from '../lib/index.ts'

const RUNS = Number(process.env['BENCH_RUNS'] ?? 15)
const block =
  '## Section\n\nSome **bold** text with `code` and a [link](https://example.test).\n\n- one\n- two\n\n| a | b |\n| --- | --- |\n| 1 | 2 |\n\n```ts\nconst x = 1\n```\n\n'
const big = block.repeat(Math.ceil(60_000 / block.length)).slice(0, 60_000)
const TABLES = Math.floor(60_000 / block.length)

const server = await startDevserver()
const profile = makeProfile('qb-bench-md-')
const app = await launchApp({ profile, server: server.url })
try {
  const tokens = await server.signIn('dmitri')
  const projects = await server.call('/projects', { token: tokens.access_token })
  const project = projects.body.data.find((p: { repos: { full_name: string }[] }) =>
    p.repos.some((r) => r.full_name === 'acme/storefront'),
  )
  const repo = project.repos.find((r: { full_name: string }) => r.full_name === 'acme/storefront')
  await server.call(`/project-repos/${repo.id}/issues/205`, { token: tokens.access_token, method: 'PATCH', body: { body: big } })
  await app.waitForPage()
  await app.call(
    'TokenService',
    'Save',
    JSON.stringify({ access_token: tokens.access_token, refresh_token: tokens.refresh_token }),
  )
  await app.browser.execute(() => location.reload())
  await app.waitForPage()
  const base = `/projects/${project.id}`
  const sheet = `${base}?issue=${repo.id}:205`
  const selector = '[data-issue-number="205"] [data-issue-description] .md'
  await app.browser.execute((route: string) => (location.hash = `#${route}`), base)
  await waitUntil(
    () => app.browser.execute(() => !!document.querySelector('main')) as Promise<boolean>,
    20_000,
    'the project page',
  )

  const open = (route = sheet, sel = selector, tables = TABLES) =>
    app.browser.executeAsync(
      (route: string, sel: string, tables: number, done: (ms: number) => void) => {
        const t0 = performance.now()
        const check = () => {
          const md = document.querySelector(sel)
          return !!md && md.querySelectorAll('table').length >= tables
        }
        new MutationObserver((_r, observer) => {
          if (!check()) return
          observer.disconnect()
          requestAnimationFrame(() => setTimeout(() => done(performance.now() - t0), 0))
        }).observe(document.body, { subtree: true, childList: true })
        location.hash = `#${route}`
      },
      route,
      sel,
      tables,
    ) as Promise<number>
  const close = async () => {
    await app.browser.execute((sel: string) => (document.querySelector(sel) as HTMLElement | null)?.focus(), '[data-issue-sheet]')
    await app.browser.keys('Escape')
    await waitUntil(
      () => app.browser.execute(() => !document.querySelector('[data-issue-sheet]')) as Promise<boolean>,
      20_000,
      'the sheet closed',
    )
  }

  // The first opening renders and caches the answer; it is left out.
  await open()
  await close()
  const times: number[] = []
  for (let i = 0; i < RUNS; i++) {
    times.push(await open())
    await close()
  }
  times.sort((a, b) => a - b)
  // The same sheet with a short description, for what the sheet itself costs.
  const small = `${base}?issue=${repo.id}:218`
  const smallSel = '[data-issue-number="218"] [data-issue-description] .md'
  await open(small, smallSel, 0)
  await close()
  const short: number[] = []
  for (let i = 0; i < RUNS; i++) {
    short.push(await open(small, smallSel, 0))
    await close()
  }
  short.sort((a, b) => a - b)
  console.log(
    `shell: cached short description, open to drawn: median ${short[Math.floor(short.length / 2)]!.toFixed(1)} ms over ${RUNS} runs`,
  )
  console.log(
    `shell: cached 60 KB description, open to drawn whole: median ${times[Math.floor(times.length / 2)]!.toFixed(1)} ms, worst ${times.at(-1)!.toFixed(1)} ms over ${RUNS} runs (goal ≤ 100 ms)`,
  )
} finally {
  await app.close()
  profile.remove()
  await server.stop()
}
