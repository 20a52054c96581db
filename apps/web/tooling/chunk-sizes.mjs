// Prints the gzip size of every page's own piece and what the sign-in page loads in all, after `vite build`.
// Usage: node tooling/chunk-sizes.mjs [--json]   (reads .build/chunks.json written by the build)
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { gzipSync } from 'node:zlib'

const LOGIN_BUDGET_KIB = 150
const here = fileURLToPath(new URL('..', import.meta.url))
let report
try {
  report = JSON.parse(readFileSync(join(here, '.build/chunks.json'), 'utf8'))
} catch {
  console.error('chunk-sizes: no .build/chunks.json; run `npm run build -w apps/web` first')
  process.exit(2)
}
const { outDir, chunks } = report
const byFile = new Map(chunks.map((c) => [c.file, c]))
const gz = new Map()
const gzipOf = (file) => {
  if (!gz.has(file)) gz.set(file, gzipSync(readFileSync(join(outDir, file)), { level: 9 }).length)
  return gz.get(file)
}
const kib = (n) => (n / 1024).toFixed(1)

/** The chunk and every chunk it imports statically, transitively. */
function closure(files) {
  const seen = new Set()
  const walk = (f) => {
    if (seen.has(f) || !byFile.has(f)) return
    seen.add(f)
    for (const i of byFile.get(f).imports) walk(i)
  }
  files.forEach(walk)
  return seen
}
const total = (set) => [...set].reduce((n, f) => n + gzipOf(f), 0)

const routeOf = (src) =>
  '/' +
  src
    .replace(/^src\/pages\//, '')
    .replace(/\.vue$/, '')
    .replace(/(^|\/)index$/, '$1')

const pages = chunks.filter((c) => c.src?.startsWith('src/pages/')).sort((a, b) => routeOf(a.src).localeCompare(routeOf(b.src)))
const entry = chunks.find((c) => c.entry)
const authLayout = chunks.find((c) => c.src === 'src/app/layouts/auth.vue')
const defaultLayout = chunks.find((c) => c.src?.endsWith('layouts/default.vue'))
const login = pages.find((c) => c.src === 'src/pages/login.vue')

const rows = pages.map((c) => ({
  route: routeOf(c.src),
  file: c.file,
  gzip: gzipOf(c.file),
  withImports: total(closure([c.file])),
}))
const signInFiles = login ? closure([entry.file, login.file, ...(authLayout ? [authLayout.file] : [])]) : null
const signIn = signInFiles ? total(signInFiles) : null

// The chart library loads only with the pages that draw a chart: never with the sign-in route or Home.
const home = pages.find((c) => c.src === 'src/pages/index.vue')
const homeFiles = home ? closure([entry.file, home.file, ...(defaultLayout ? [defaultLayout.file] : [])]) : new Set()
const charts = chunks
  .filter((c) => c.src?.includes('node_modules/chart.js/'))
  .map((c) => ({ file: c.file, gzip: gzipOf(c.file), inSignIn: !!signInFiles?.has(c.file), inHome: homeFiles.has(c.file) }))
const chartsLeak = charts.some((c) => c.inSignIn || c.inHome)

if (process.argv.includes('--json')) {
  console.log(
    JSON.stringify(
      {
        entry: { file: entry.file, gzip: gzipOf(entry.file) },
        pages: rows,
        signInTotalGzip: signIn,
        budget: LOGIN_BUDGET_KIB * 1024,
        homeTotalGzip: home ? total(homeFiles) : null,
        charts,
      },
      null,
      2,
    ),
  )
} else {
  console.log(`entry ${entry.file}: ${kib(gzipOf(entry.file))} KiB gzip`)
  const width = Math.max(...rows.map((r) => r.route.length), 5)
  console.log(`${'route'.padEnd(width)}  own KiB  with imports KiB`)
  for (const r of rows) console.log(`${r.route.padEnd(width)}  ${kib(r.gzip).padStart(7)}  ${kib(r.withImports).padStart(16)}`)
  if (signIn === null) console.log('sign-in route: no src/pages/login.vue in this build')
  else
    console.log(
      `sign-in route loads ${kib(signIn)} KiB of JavaScript gzip (goal ≤ ${LOGIN_BUDGET_KIB} KiB)${signIn > LOGIN_BUDGET_KIB * 1024 ? '  OVER' : ''}`,
    )
}
if (!process.argv.includes('--json')) {
  if (home) console.log(`Home loads ${kib(total(homeFiles))} KiB of JavaScript gzip with the app frame`)
  if (charts.length === 0) console.log('chart library: not in this build')
  for (const c of charts)
    console.log(
      `chart library ${c.file}: ${kib(c.gzip)} KiB gzip; in the sign-in route: ${c.inSignIn ? 'yes' : 'no'}; in Home's chunks: ${c.inHome ? 'yes' : 'no'}`,
    )
}
if (chartsLeak) {
  console.error('chunk-sizes: the chart library is loaded by the sign-in route or Home')
  process.exit(1)
}
