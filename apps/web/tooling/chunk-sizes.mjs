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
const authLayout = chunks.find((c) => c.src === 'src/layouts/auth.vue')
const login = pages.find((c) => c.src === 'src/pages/login.vue')

const rows = pages.map((c) => ({
  route: routeOf(c.src),
  file: c.file,
  gzip: gzipOf(c.file),
  withImports: total(closure([c.file])),
}))
const signIn = login ? total(closure([entry.file, login.file, ...(authLayout ? [authLayout.file] : [])])) : null

if (process.argv.includes('--json')) {
  console.log(
    JSON.stringify(
      {
        entry: { file: entry.file, gzip: gzipOf(entry.file) },
        pages: rows,
        signInTotalGzip: signIn,
        budget: LOGIN_BUDGET_KIB * 1024,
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
