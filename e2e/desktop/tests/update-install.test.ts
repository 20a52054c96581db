// Application updates end to end: a release build 1.0.0 finds 1.0.1 in the devserver's signed feed,
// installs it over its own install folder and relaunches into it; a development build never updates.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import {
  chmodSync,
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  readlinkSync,
  rmSync,
  writeFileSync,
} from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { describe, test } from 'node:test'
import {
  ROOT,
  artifactPath,
  builtVersion,
  freePort,
  launchApp,
  nativeWindows,
  runShell,
  startDevserver,
  waitUntil,
  type App,
} from '../lib/index.ts'

const ARCH = process.arch === 'arm64' ? 'arm64' : 'amd64'
const PACKAGE = `quillbank-1.0.1-linux-${ARCH}.tar.gz`
const FEED_PATH = `/api/v1/desktop/updates/linux/${ARCH}`
const EVENTS = [
  'updater:available',
  'updater:download-started',
  'updater:progress',
  'updater:verifying',
  'updater:installing',
  'updater:ready',
  'updater:error',
]

function run(cmd: string, args: string[]): string {
  return execFileSync(cmd, args, { cwd: ROOT, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], maxBuffer: 64 << 20 })
}

// A release-numbered shell with the feed address and key compiled in; its build folder is kept between
// runs, so later runs only rebuild what the feed address and key touch.
function buildShell(version: string, feedBase: string, publicKey: string): string {
  const dir = join(ROOT, 'apps/desktop/build', `update-e2e-${version}`)
  mkdirSync(dir, { recursive: true })
  const key = join(dir, 'e2e-update-public.key')
  copyFileSync(publicKey, key)
  run('cmake', [
    '-S',
    'apps/desktop',
    '-B',
    dir,
    '-G',
    'Ninja',
    '-DCMAKE_BUILD_TYPE=Debug',
    '-DQUILLBANK_TESTS=OFF',
    `-DQUILLBANK_VERSION=${version}`,
    `-DQUILLBANK_UPDATE_FEED=${feedBase}`,
    `-DQUILLBANK_UPDATE_KEY_FILE=${key}`,
  ])
  run('cmake', ['--build', dir, '--target', 'quillbank'])
  return join(dir, 'quillbank')
}

// An install folder as an installer lays it out: the program and the mark that lets it update itself.
function installFolder(dir: string, program: string): string {
  mkdirSync(dir, { recursive: true })
  copyFileSync(program, join(dir, 'quillbank'))
  chmodSync(join(dir, 'quillbank'), 0o755)
  writeFileSync(join(dir, '.quillbank-install'), '')
  return join(dir, 'quillbank')
}

async function feedRequests(devUrl: string): Promise<number> {
  const res = await fetch(`${devUrl}/__dev/requests?path=${encodeURIComponent(FEED_PATH)}`)
  const body = (await res.json()) as { data: unknown[] }
  return body.data.length
}

async function pageEvents(app: App): Promise<string[]> {
  return (await app.browser.execute(
    () => (window as unknown as { updaterEvents?: [string, unknown][] }).updaterEvents?.map((e) => e[0]) ?? [],
  )) as string[]
}

describe('application updates', () => {
  test('a release build installs the newer signed release and relaunches into it', { timeout: 900_000 }, async () => {
    const work = mkdtempSync(join(tmpdir(), 'qb-e2e-update-'))
    const port = await freePort()
    const feedBase = `http://127.0.0.1:${port}/api/v1`
    const privateKey = join(work, 'keys/signing.pem')
    const publicKey = join(work, 'keys/public.key')
    run('scripts/update-keygen.sh', ['--private', privateKey, '--public', publicKey])
    const older = buildShell('1.0.0', feedBase, publicKey)
    const newer = buildShell('1.0.1', feedBase, publicKey)

    const apps = join(work, 'apps')
    const exe = installFolder(join(apps, 'quillbank'), older)
    installFolder(join(work, 'package'), newer)
    const updates = join(work, 'updates')
    run('scripts/update-sign.sh', [
      '--version',
      '1.0.1',
      '--package',
      join(work, 'package'),
      '--out',
      updates,
      '--key',
      privateKey,
      '--public',
      publicKey,
      '--platform',
      'linux',
      '--arch',
      ARCH,
      '--notes',
      '- Signed release feed',
    ])

    const dev = await startDevserver({ port, updates })
    let app: App | undefined
    try {
      app = await launchApp({ bin: exe, server: dev.url })
      await app.waitForPage()
      assert.equal(await app.call('UpdateService', 'Version'), '1.0.0')
      assert.deepEqual(await app.call('UpdateService', 'PendingUpdate'), { found: false, version: '', notes: '' })
      const info = await app.call('UpdateService', 'CheckForUpdates')
      assert.deepEqual(info, { found: true, version: '1.0.1', notes: '- Signed release feed' })

      const cmdline = readFileSync(`/proc/${app.pid}/cmdline`, 'utf8')

      // Keep the package download in flight long enough to ask again while it runs.
      await dev.dev.delay({ path: `/api/v1/desktop/updates/linux/${PACKAGE}`, ms: 5000, count: 1 })
      const asked = await feedRequests(dev.url)
      await app.browser.execute((names: string[]) => {
        const w = window as unknown as {
          updaterEvents: [string, unknown][]
          quillbank: { on(n: string, cb: (d: unknown) => void): () => void; call(s: string, m: string): Promise<unknown> }
        }
        w.updaterEvents = []
        for (const n of names) w.quillbank.on(n, (d) => w.updaterEvents.push([n, d]))
        void w.quillbank
          .call('UpdateService', 'InstallAndRestart')
          .catch((e: Error) => w.updaterEvents.push(['rejected', e.message]))
      }, EVENTS)
      await waitUntil(async () => (await pageEvents(app!)).includes('updater:download-started'), 15_000, 'the download to start')
      assert.deepEqual(await app.call('UpdateService', 'CheckForUpdates'), info)
      assert.equal(await feedRequests(dev.url), asked, 'a check during the download must not ask the feed')

      // The same process, now running the new program from the install folder, has started and let go
      // of the previous version.
      await waitUntil(
        () =>
          /INFO updater: removed the previous version .*version=1\.0\.1/.test(app!.output()) && readdirSync(apps).length === 1,
        120_000,
        'the relaunched shell to start',
      )
      assert.ok(!app.exited(), 'the relaunched shell is running')
      assert.equal(readlinkSync(`/proc/${app.pid}/exe`), exe)
      assert.equal(readFileSync(`/proc/${app.pid}/cmdline`, 'utf8'), cmdline, 'relaunched with the same arguments')
      const version = runShell(['--version'], { DISPLAY: '', WAYLAND_DISPLAY: '' }, exe)
      assert.equal(version.stdout, '1.0.1\n')
      assert.deepEqual(readdirSync(apps), ['quillbank'])
      assert.ok(existsSync(join(apps, 'quillbank/.quillbank-install')))
      // The driver's session ended with the old process; the screen shows the relaunched app.
      await waitUntil(() => nativeWindows().some((w) => w.title === 'Quillbank'), 30_000, 'the relaunched main window')
      execFileSync('import', ['-window', 'root', artifactPath('update-relaunched.png')])
      writeFileSync(artifactPath('update-relaunched.log'), app.output())
      await app.close()

      // Started again, the installed app is the new version and finds nothing newer.
      app = await launchApp({ bin: exe, server: dev.url })
      await app.waitForPage()
      assert.equal(await app.call('UpdateService', 'Version'), '1.0.1')
      assert.deepEqual(await app.call('UpdateService', 'CheckForUpdates'), { found: false, version: '', notes: '' })
      assert.ok((await app.browser.execute(() => navigator.userAgent)).includes('Quillbank/1.0.1'))
      await app.screenshot('update-installed-1.0.1')
    } finally {
      if (app) writeFileSync(artifactPath('update-install.log'), app.output())
      await app?.close()
      await dev.stop()
      rmSync(work, { recursive: true, force: true })
    }
  })

  test('a development build answers that updates are turned off', async (t) => {
    if (builtVersion() !== '0.0.0-dev') return t.skip('the shell under test is not a development build')
    const app = await launchApp()
    try {
      await app.waitForPage()
      assert.equal(await app.call('UpdateService', 'Version'), '0.0.0-dev')
      assert.deepEqual(await app.call('UpdateService', 'PendingUpdate'), { found: false, version: '', notes: '' })
      for (const method of ['CheckForUpdates', 'InstallAndRestart'])
        await assert.rejects(app.call('UpdateService', method), { message: 'updates are turned off in this build' })
      assert.match(app.output(), /INFO updater: off in a dev build/)
    } finally {
      await app.close()
    }
  })
})
