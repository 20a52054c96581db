// The web client's figures in headless Chromium: boot to first paint, composited layers and JS heap, and the
// project list at 300 projects against the seeded one. With BENCH_BASE_WEB (a built client of another
// revision) every figure is taken for both builds in interleaved runs and printed as before, after and ratio.
// Usage (in e2e/browser): node --import tsx bench/web-client.bench.ts   (env: BENCH_RUNS, BENCH_BASE_WEB, BENCH_JSON)
import { randomUUID } from 'node:crypto'
import type { BrowserContext, Page } from 'playwright-core'
import { type StartedDevserver, WEB_DIST, startDevserver, users } from '@quillbank/testkit'
import { launchBrowser, type LaunchedBrowser } from '../lib/browser.ts'
import { signInThroughApi } from '../lib/session.ts'

const RUNS = Number(process.env['BENCH_RUNS'] || 9)
const BASE_WEB = process.env['BENCH_BASE_WEB'] || ''
const KEYCHAIN_MS = 15
const BIG_LIST = 300
const WIDE = { width: 1280, height: 800 }
const NARROW = { width: 390, height: 844 }

// Records when an element matching the selector first exists and has been painted, and the long tasks.
const PROBE = `
  window.__bench = { longTasks: [], seen: {} };
  try {
    new PerformanceObserver((l) => { for (const e of l.getEntries()) window.__bench.longTasks.push([e.startTime, e.duration]) })
      .observe({ type: 'longtask', buffered: true });
  } catch {}
  window.__benchWatch = (name, selector) => {
    const check = () => {
      if (window.__bench.seen[name] || !document.querySelector(selector)) return false
      requestAnimationFrame(() => setTimeout(() => { window.__bench.seen[name] ??= performance.now() }, 0))
      return true
    }
    if (check()) return
    const mo = new MutationObserver(() => { if (check()) mo.disconnect() })
    mo.observe(document, { childList: true, subtree: true })
  }
`

// What the shell's page runtime gives the page, with a keychain that answers after a blocking lookup.
const FAKE_SHELL = `
  window.__QUILLBANK_SERVER__ = location.origin;
  window.quillbank = {
    env: { os: 'linux', arch: 'x64' },
    call: (service, method) => service === 'TokenService' && method === 'Load'
      ? new Promise((r) => setTimeout(() => r(''), ${KEYCHAIN_MS}))
      : Promise.resolve(null),
    on: () => () => {},
    emit: () => {},
  };
`

interface Build {
  name: 'before' | 'after'
  ds: StartedDevserver
  seeded: unknown
  big: unknown
}

type Sample = Record<string, number>

async function paintTimes(page: Page): Promise<{ fp: number; fcp: number }> {
  await page.waitForFunction(() => performance.getEntriesByName('first-contentful-paint').length > 0, null, { timeout: 30_000 })
  return page.evaluate(() => ({
    fp: performance.getEntriesByName('first-paint')[0]?.startTime ?? NaN,
    fcp: performance.getEntriesByName('first-contentful-paint')[0]!.startTime,
  }))
}

async function seen(page: Page, name: string): Promise<number> {
  await page.waitForFunction((n) => (window as any).__bench.seen[n] !== undefined, name, { timeout: 30_000 })
  return page.evaluate((n) => (window as any).__bench.seen[n] as number, name)
}

/** Total blocking time of the long tasks from first contentful paint to `until`. */
async function tbt(page: Page, until: number): Promise<number> {
  return page.evaluate((end) => {
    const fcp = performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? 0
    let sum = 0
    for (const [start, d] of (window as any).__bench.longTasks as [number, number][]) {
      if (start + d < fcp || start > end) continue
      sum += Math.max(0, d - 50)
    }
    return sum
  }, until)
}

async function heapMiB(context: BrowserContext, page: Page): Promise<number> {
  const cdp = await context.newCDPSession(page)
  await cdp.send('HeapProfiler.collectGarbage')
  const { usedSize } = (await cdp.send('Runtime.getHeapUsage')) as { usedSize: number }
  await cdp.detach()
  return usedSize / 1048576
}

interface LayerInfo {
  drawsContent: boolean
  width: number
  height: number
}

/**
 * The page's composited layers that draw content, and the bytes of their backing stores (width × height × 4).
 * The tree is reported when it changes: a 1 px layer of our own makes it change, and is left out.
 */
async function layers(context: BrowserContext, page: Page): Promise<{ count: number; mib: number }> {
  const cdp = await context.newCDPSession(page)
  let tree: LayerInfo[] | null = null
  cdp.on('LayerTree.layerTreeDidChange', (e) => {
    if (e.layers) tree = e.layers as LayerInfo[]
  })
  await cdp.send('LayerTree.enable')
  await page.evaluate(() => {
    const probe = document.createElement('div')
    probe.style.cssText = 'position:fixed;top:0;left:0;width:1px;height:1px;will-change:transform'
    document.body.append(probe)
  })
  for (let i = 0; i < 50 && tree === null; i++) await page.waitForTimeout(100)
  await cdp.detach()
  if (tree === null) return { count: NaN, mib: NaN }
  const drawn = (tree as LayerInfo[]).filter((l) => l.drawsContent && l.width * l.height > 1)
  return { count: drawn.length, mib: drawn.reduce((s, l) => s + l.width * l.height * 4, 0) / 1048576 }
}

const settle = (page: Page, ms = 1_000) => page.waitForTimeout(ms)

async function measureSignIn(b: LaunchedBrowser, build: Build, desktop: boolean): Promise<Sample> {
  const { context, page } = await b.newPage({ viewport: WIDE })
  await page.addInitScript(PROBE + (desktop ? FAKE_SHELL : '') + `__benchWatch('form', 'input[type=password]')`)
  await page.goto(`${build.ds.url}${desktop ? '/' : '/login'}`)
  const { fp, fcp } = await paintTimes(page)
  const form = await seen(page, 'form')
  const out: Sample = desktop
    ? { 'desktop sign-in: first paint ms': fp, 'desktop sign-in: form shown ms': form }
    : {
        'sign-in: first paint ms': fp,
        'sign-in: first contentful paint ms': fcp,
        'sign-in: form shown ms': form,
      }
  if (!desktop) {
    await settle(page)
    out['sign-in: JS heap MiB'] = await heapMiB(context, page)
    const l = await layers(context, page)
    out['sign-in: composited layers'] = l.count
    out['sign-in: layer backing MiB'] = l.mib
  }
  await context.close()
  return out
}

async function measureHome(b: LaunchedBrowser, build: Build, narrow: boolean): Promise<Sample> {
  await build.ds.dev.reset({ state: build.seeded })
  const { context, page } = await b.newPage({ viewport: narrow ? NARROW : WIDE })
  await signInThroughApi(page, users.owner, { baseUrl: build.ds.url, path: '/' })
  await page.locator('h1').first().waitFor()
  await settle(page, 1_500)
  const tag = narrow ? 'Home 390 px' : 'Home 1280 px'
  const l = await layers(context, page)
  const out: Sample = { [`${tag}: composited layers`]: l.count, [`${tag}: layer backing MiB`]: l.mib }
  if (!narrow) out[`${tag}: JS heap MiB`] = await heapMiB(context, page)
  await context.close()
  return out
}

async function measureProjects(b: LaunchedBrowser, build: Build, big: boolean): Promise<Sample> {
  await build.ds.dev.reset({ state: big ? build.big : build.seeded })
  const { context, page } = await b.newPage({ viewport: WIDE })
  await page.addInitScript(PROBE + `__benchWatch('rows', '[data-project]')`)
  await signInThroughApi(page, users.owner, { baseUrl: build.ds.url, path: '/projects' })
  const visible = await seen(page, 'rows')
  await settle(page)
  const blocking = await tbt(page, visible + 1_000)
  const nodes = await page.evaluate(() => document.getElementsByTagName('*').length)
  await context.close()
  const tag = big ? `projects (${BIG_LIST})` : 'projects (seeded)'
  return { [`${tag}: rows visible ms`]: visible, [`${tag}: TBT ms`]: blocking, [`${tag}: DOM nodes`]: nodes }
}

/** The seeded store with its projects copied until there are `count` of them. */
function withProjects(state: any, count: number): unknown {
  const next = structuredClone(state)
  const seed = next.projects as any[]
  for (let i = 0; seed.length < count; i++) {
    const from = state.projects[i % state.projects.length]
    const id = randomUUID()
    seed.push({
      ...structuredClone(from),
      id,
      name: `${from.name} ${String(i + 1).padStart(3, '0')}`,
      repos: (from.repos ?? []).map((r: any) => ({ ...r, id: randomUUID() })),
      default_board: null,
    })
  }
  return next
}

async function prepare(name: Build['name'], web: string): Promise<Build> {
  const ds = await startDevserver({ web })
  const seeded = await ds.dev.state()
  return { name, ds, seeded, big: withProjects(seeded, BIG_LIST) }
}

const median = (xs: number[]) => {
  const s = xs.filter((x) => Number.isFinite(x)).sort((a, b) => a - b)
  if (s.length === 0) return NaN
  const m = s.length >> 1
  return s.length % 2 ? s[m]! : (s[m - 1]! + s[m]!) / 2
}

async function main() {
  const builds = [...(BASE_WEB ? [await prepare('before', BASE_WEB)] : []), await prepare('after', WEB_DIST)]
  const browser = await launchBrowser()
  const samples = new Map<string, Map<string, number[]>>()
  const add = (build: Build, s: Sample) => {
    for (const [k, v] of Object.entries(s)) {
      const byBuild = samples.get(k) ?? new Map<string, number[]>()
      samples.set(k, byBuild)
      byBuild.set(build.name, [...(byBuild.get(build.name) ?? []), v])
    }
  }
  try {
    // One warm-up round each, then interleaved runs so drift hits both builds alike.
    for (let run = -1; run < RUNS; run++) {
      for (const build of run % 2 ? builds : [...builds].reverse()) {
        const round: Sample[] = [
          await measureSignIn(browser, build, false),
          await measureSignIn(browser, build, true),
          await measureProjects(browser, build, false),
          await measureProjects(browser, build, true),
        ]
        if (run < RUNS / 3) round.push(await measureHome(browser, build, false), await measureHome(browser, build, true))
        if (run >= 0) for (const s of round) add(build, s)
      }
    }
  } finally {
    await browser.close()
    for (const b of builds) await b.ds.stop()
  }

  const result: Record<string, Record<string, number>> = {}
  for (const [k, byBuild] of samples) {
    result[k] = Object.fromEntries([...byBuild].map(([b, xs]) => [b, median(xs)]))
  }
  const ratio = (a: number, b: number) => (a > 0 ? (b / a).toFixed(2) + '×' : '—')
  const fmt = (x: number | undefined) => (x === undefined || !Number.isFinite(x) ? '—' : x >= 100 ? x.toFixed(0) : x.toFixed(1))
  console.log(`medians of ${RUNS} runs, headless Chromium${BASE_WEB ? `; before = ${BASE_WEB}` : ''}`)
  const w = Math.max(...Object.keys(result).map((k) => k.length))
  console.log(
    `${'figure'.padEnd(w)}  ${BASE_WEB ? 'before'.padStart(8) + '  ' : ''}${'after'.padStart(8)}${BASE_WEB ? '  ratio' : ''}`,
  )
  for (const [k, v] of Object.entries(result)) {
    const before = BASE_WEB ? fmt(v['before']).padStart(8) + '  ' : ''
    console.log(
      `${k.padEnd(w)}  ${before}${fmt(v['after']).padStart(8)}${BASE_WEB ? '  ' + ratio(v['before']!, v['after']!) : ''}`,
    )
  }
  // The list's own goal: the big list against the seeded one, in the same build.
  for (const b of builds) {
    const small = result['projects (seeded): rows visible ms']?.[b.name]
    const large = result[`projects (${BIG_LIST}): rows visible ms`]?.[b.name]
    if (small && large) console.log(`${b.name}: projects ${BIG_LIST} vs seeded, rows visible: ${ratio(small, large)}`)
  }
  if (process.env['BENCH_JSON']) console.log(JSON.stringify(result))
}

await main()
