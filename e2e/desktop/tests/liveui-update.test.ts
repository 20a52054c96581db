// The live UI end to end: a release-numbered shell chooses the devserver through the bridge, installs
// the newer web-client copy the devserver publishes, serves it after a reload and keeps it once it
// reports; a copy that never reports is rolled back after the real 20 seconds and never installed again.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { createHash } from 'node:crypto'
import { ROOT, launchApp, startDevserver, waitUntil, type App, type StartedDevserver } from '../lib/index.ts'

const SHELL_VERSION = '1.0.0'
const BUILT_IN = join(ROOT, 'apps/desktop/frontend/dist')

interface Manifest {
  version: string
  desktopApi: number
  files: { path: string; sha256: string; size: number }[]
  releases?: { version: string; notes: string[] }[]
}

// A release-numbered shell (the live UI fetch is off in a development build). The build folder is
// kept between runs, so later runs only relink.
function buildShell(): string {
  const dir = join(ROOT, 'apps/desktop/build', 'e2e-liveui')
  const run = (args: string[]) =>
    execFileSync('cmake', args, { cwd: ROOT, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], maxBuffer: 64 << 20 })
  run([
    '-S',
    'apps/desktop',
    '-B',
    dir,
    '-G',
    'Ninja',
    '-DCMAKE_BUILD_TYPE=Debug',
    '-DQUILLBANK_TESTS=OFF',
    `-DQUILLBANK_VERSION=${SHELL_VERSION}`,
  ])
  run(['--build', dir, '--target', 'quillbank'])
  return join(dir, 'quillbank')
}

// A copy of the built-in web client under another version, with its own page shell.
function publishCopy(root: string, version: string, page: (html: string) => string, notes: string[]): string {
  const dir = join(root, version)
  cpSync(BUILT_IN, dir, { recursive: true })
  const manifest = JSON.parse(readFileSync(join(dir, 'ui-manifest.json'), 'utf8')) as Manifest
  const html = page(readFileSync(join(dir, 'index.html'), 'utf8'))
  writeFileSync(join(dir, 'index.html'), html)
  const entry = manifest.files.find((f) => f.path === 'index.html')!
  entry.sha256 = createHash('sha256').update(html).digest('hex')
  entry.size = Buffer.byteLength(html)
  manifest.version = version
  manifest.releases = [{ version, notes }, ...(manifest.releases ?? [])]
  writeFileSync(join(dir, 'ui-manifest.json'), JSON.stringify(manifest))
  return dir
}

const marked = (version: string) => (html: string) =>
  html.replace('<head>', `<head><meta name="qb-live-copy" content="${version}">`)
const neverStarts = (version: string) => () =>
  `<!doctype html><html lang="en"><head><meta charset="utf-8"><meta name="qb-live-copy" content="${version}"><title>Quillbank</title></head>` +
  '<body><div id="app"><p>This copy never starts.</p></div></body></html>'

async function servedCopy(app: App): Promise<string> {
  return (await app.browser.execute(
    () => document.querySelector('meta[name="qb-live-copy"]')?.getAttribute('content') ?? 'built-in',
  )) as string
}

// A mark on the window object that a reload wipes.
async function markPage(app: App) {
  await app.browser.execute(() => ((window as unknown as { qbMark: boolean }).qbMark = true))
}
async function pageMarked(app: App): Promise<boolean> {
  return (await app.browser.execute(() => (window as unknown as { qbMark?: boolean }).qbMark === true)) as boolean
}

describe('live UI', () => {
  let bin = ''
  let work = ''
  let builtInVersion = ''
  let dev: StartedDevserver

  before(async () => {
    bin = buildShell()
    builtInVersion = (JSON.parse(readFileSync(join(BUILT_IN, 'ui-manifest.json'), 'utf8')) as Manifest).version
    work = mkdtempSync(join(tmpdir(), 'qb-e2e-liveui-'))
    dev = await startDevserver()
  })
  after(async () => {
    await dev?.stop()
    if (work) rmSync(work, { recursive: true, force: true })
  })

  test('a newer copy is installed, served after a reload and kept once it reports', { timeout: 300_000 }, async () => {
    const version = '99.0.1'
    await dev.dev.publishWeb(publishCopy(work, version, marked(version), ['A copy from the server']))
    const app = await launchApp({ bin })
    try {
      await app.waitForPage()
      assert.equal(await servedCopy(app), 'built-in')
      await app.browser.execute(() => {
        const w = window as unknown as {
          liveEvents: unknown[]
          quillbank: { on(n: string, cb: (d: unknown) => void): () => void }
        }
        w.liveEvents = []
        w.quillbank.on('ui:update-ready', (d) => w.liveEvents.push(d))
      })

      assert.equal(await app.call('ServerService', 'Set', dev.url), null)
      await waitUntil(
        async () =>
          ((await app.browser.execute(() => (window as unknown as { liveEvents: unknown[] }).liveEvents.length)) as number) > 0,
        60_000,
        'ui:update-ready',
      )
      const events = (await app.browser.execute(() => (window as unknown as { liveEvents: unknown[] }).liveEvents)) as unknown[]
      const data = (Array.isArray(events[0]) ? events[0][0] : events[0]) as {
        version: string
        notes: { version: string; notes: string[] }[]
      }
      assert.equal(data.version, version)
      assert.deepEqual(data.notes[0], { version, notes: ['A copy from the server'] })

      const ui = join(app.profile.appConfig, 'ui')
      assert.equal(readFileSync(join(ui, 'current'), 'utf8'), version)
      assert.ok(existsSync(join(ui, version, 'index.html')))
      assert.deepEqual(await app.call('LiveUIService', 'Status'), {
        uiVersion: builtInVersion,
        source: 'embedded',
        shellVersion: SHELL_VERSION,
        desktopApi: 2,
      })
      const check = (await app.call('LiveUIService', 'Check')) as { version: string; ready: boolean }
      assert.equal(check.version, version)
      assert.equal(check.ready, true)

      await app.browser.refresh()
      await app.waitForPage()
      assert.equal(await servedCopy(app), version)
      assert.deepEqual(await app.call('LiveUIService', 'Status'), {
        uiVersion: version,
        source: 'live',
        shellVersion: SHELL_VERSION,
        desktopApi: 2,
      })
      const origin = (await app.browser.execute(
        () => (window as unknown as { __QUILLBANK_SERVER__?: string }).__QUILLBANK_SERVER__,
      )) as string
      assert.equal(origin, dev.url)
      await app.screenshot('liveui-served-copy')

      // Past the 20 seconds the copy stays: no rollback, no reload.
      await markPage(app)
      await new Promise((r) => setTimeout(r, 23_000))
      assert.equal(await pageMarked(app), true)
      assert.equal(await servedCopy(app), version)
      assert.equal(existsSync(join(ui, 'bad')), false)
      assert.equal(readFileSync(join(ui, 'current'), 'utf8'), version)
      assert.deepEqual(await app.call('LiveUIService', 'Check'), { version: '', ready: false, notes: [] })
    } finally {
      await app.close()
    }
  })

  test('a copy that never reports is rolled back after 20 seconds and not installed again', { timeout: 300_000 }, async () => {
    const version = '99.0.2'
    await dev.dev.publishWeb(publishCopy(work, version, neverStarts(version), ['Broken']))
    const app = await launchApp({ bin, server: dev.url })
    try {
      await app.waitForPage()
      const check = (await app.call('LiveUIService', 'Check')) as { version: string; ready: boolean }
      assert.deepEqual([check.version, check.ready], [version, true])
      const ui = join(app.profile.appConfig, 'ui')

      // Taken before the reload: the boot timer starts when the page asks for index.html, which can be
      // well before the driver's refresh returns on a busy machine.
      const loaded = Date.now()
      await app.browser.refresh()
      await waitUntil(async () => (await servedCopy(app)) === version, 10_000, 'the new copy to load')
      await markPage(app)
      assert.equal(((await app.call('LiveUIService', 'Status')) as { source: string }).source, 'live')

      await waitUntil(() => existsSync(join(ui, 'bad')), 45_000, 'the copy to be marked bad')
      const after = Date.now() - loaded
      assert.ok(after >= 19_900 && after < 35_000, `rolled back after ${after} ms`)
      assert.equal(readFileSync(join(ui, 'bad'), 'utf8'), `${version}\n`)
      assert.equal(existsSync(join(ui, 'current')), false)

      // The window reloads on the built-in copy.
      await waitUntil(async () => !(await pageMarked(app).catch(() => true)), 15_000, 'the window to reload')
      await app.waitForPage()
      assert.equal(await servedCopy(app), 'built-in')
      assert.deepEqual(await app.call('LiveUIService', 'Status'), {
        uiVersion: builtInVersion,
        source: 'embedded',
        shellVersion: SHELL_VERSION,
        desktopApi: 2,
      })
      await app.screenshot('liveui-rolled-back')

      // The server still offers it; it is not installed again.
      const again = (await app.call('LiveUIService', 'Check')) as { version: string; ready: boolean }
      assert.deepEqual([again.version, again.ready], ['', false])
      assert.equal(existsSync(join(ui, 'current')), false)
      assert.match(app.output(), /liveui: version did not boot, rolling back version=99\.0\.2/)
    } finally {
      await app.close()
    }
  })
})
