// Launches the real shell through WebKitWebDriver in an isolated profile and drives it with
// webdriverio (classic protocol). One driver per app: the driver hands its environment to the app.
import { execFileSync, spawnSync, type ChildProcess } from 'node:child_process'
import { readlinkSync } from 'node:fs'
import { remote } from 'webdriverio'
import { QUILLBANK_BIN, artifactPath } from './paths.ts'
import { makeProfile, type Profile } from './profile.ts'
import { alive, childPids, freePort, spawnGroup, stopGroup, waitUntil } from '@quillbank/testkit'

export interface LaunchOptions {
  /** Extra command-line arguments for the shell. */
  args?: string[]
  /** Extra environment for the shell (FRONTEND_DEVSERVER_URL, ...). */
  env?: Record<string, string>
  /** A profile to reuse (kept after close); a fresh one otherwise (removed after close). */
  profile?: Profile
  /** Server origin written to server.json before start. */
  server?: string
  bin?: string
}

export interface App {
  browser: WebdriverIO.Browser
  profile: Profile
  /** The shell process. */
  pid: number
  /** The main window's WebDriver handle. */
  mainHandle: string
  /** What the driver and the shell printed. */
  output(): string
  exited(): boolean
  waitForExit(timeoutMs?: number): Promise<void>
  /** window.quillbank.call in the current window; rejects with the shell's error text. */
  call<T = unknown>(service: string, method: string, ...args: unknown[]): Promise<T>
  /** Waits until the app has n windows; answers their handles. */
  waitForWindows(n: number, timeoutMs?: number): Promise<string[]>
  /** Switches to the first window whose address matches; answers its handle. */
  switchToWindow(match: (url: string) => boolean, timeoutMs?: number): Promise<string>
  /** Waits until the page in the current window has the runtime and a rendered #app. */
  waitForPage(timeoutMs?: number): Promise<void>
  /** Resolves after the current page has painted two more frames. */
  settle(): Promise<void>
  /** Screenshot of the current webview, saved under e2e/desktop/artifacts. */
  screenshot(name: string): Promise<string>
  /** Screenshot of the whole X screen (title bars and menus included). */
  screenshotScreen(name: string): Promise<string>
  /**
   * Activates an application action as its menu item does, through the actions the app exports on the
   * session bus ("settings", "quit-quillbank", "reload", ...).
   */
  activateAction(name: string): void
  /** Ends the session, the driver and the shell; removes a fresh profile. */
  close(): Promise<void>
}

const DRIVER = 'WebKitWebDriver'
export const APP_ID = 'app.quillbank.Quillbank'
const APP_PATH = '/' + APP_ID.replaceAll('.', '/')

async function driverUp(port: number, driver: ChildProcess): Promise<void> {
  await waitUntil(
    async () => {
      if (driver.exitCode !== null) throw new Error(`${DRIVER} ended with status ${driver.exitCode}`)
      try {
        const res = await fetch(`http://127.0.0.1:${port}/status`)
        return res.ok
      } catch {
        return false
      }
    },
    15_000,
    `${DRIVER} on port ${port}`,
  )
}

function findShell(driverPid: number, bin: string): number | undefined {
  for (const pid of childPids(driverPid)) {
    try {
      if (readlinkSync(`/proc/${pid}/exe`) === bin) return pid
    } catch {
      // gone meanwhile
    }
  }
  return undefined
}

function withTimeout<T>(p: Promise<T>, ms: number): Promise<T | undefined> {
  return Promise.race([p, new Promise<undefined>((r) => setTimeout(() => r(undefined), ms).unref())])
}

export async function launchApp(options: LaunchOptions = {}): Promise<App> {
  const bin = options.bin ?? QUILLBANK_BIN
  const ownProfile = !options.profile
  const profile = options.profile ?? makeProfile()
  if (options.server !== undefined) profile.writeServer(options.server)
  const port = await freePort()
  const driver = spawnGroup(DRIVER, [`--port=${port}`, '--host=127.0.0.1'], {
    env: { ...process.env, ...profile.env, ...options.env },
  })
  let out = ''
  driver.stdout?.on('data', (b: Buffer) => (out += b.toString()))
  driver.stderr?.on('data', (b: Buffer) => (out += b.toString()))
  let browser: WebdriverIO.Browser | undefined
  let shellPid: number | undefined
  const cleanup = async () => {
    if (browser)
      await withTimeout(
        browser.deleteSession().catch(() => {}),
        5_000,
      )
    await stopGroup(driver)
    // The next launch must not find this one still holding the app's name on the session bus.
    if (shellPid !== undefined && alive(shellPid)) {
      const pid = shellPid
      try {
        process.kill(pid, 'SIGTERM')
      } catch {
        // gone
      }
      await waitUntil(() => !alive(pid), 3_000, 'the shell to stop').catch(() => {
        try {
          process.kill(pid, 'SIGKILL')
        } catch {
          // gone
        }
      })
      await waitUntil(() => !alive(pid), 3_000, 'the shell to be killed').catch(() => {})
    }
    if (ownProfile) profile.remove()
  }
  try {
    await driverUp(port, driver)
    browser = await remote({
      hostname: '127.0.0.1',
      port,
      path: '/',
      logLevel: 'error',
      connectionRetryCount: 0,
      capabilities: {
        browserName: 'Quillbank',
        'wdio:enforceWebDriverClassic': true,
        'webkitgtk:browserOptions': { binary: bin, args: options.args ?? [] },
      } as WebdriverIO.Capabilities,
    })
    await waitUntil(() => (shellPid = findShell(driver.pid!, bin)) !== undefined, 10_000, 'the shell process')
  } catch (e) {
    await cleanup()
    throw new Error(`could not launch ${bin}: ${(e as Error).message}\n${out.slice(-3000)}`)
  }
  const b = browser!
  const pid = shellPid!
  const mainHandle = await b.getWindowHandle()

  const app: App = {
    browser: b,
    profile,
    pid,
    mainHandle,
    output: () => out,
    exited: () => !alive(pid),
    waitForExit: (timeoutMs = 10_000) => waitUntil(() => !alive(pid), timeoutMs, 'the shell to exit'),
    async call<T>(service: string, method: string, ...args: unknown[]): Promise<T> {
      const r = (await b.executeAsync(
        (s: string, m: string, a: unknown[], done: (v: unknown) => void) => {
          const rt = (window as unknown as { quillbank?: { call(...x: unknown[]): Promise<unknown> } }).quillbank
          if (!rt) return done({ err: 'no page runtime' })
          rt.call(s, m, ...a).then(
            (v) => done({ ok: v === undefined ? null : v }),
            (e: unknown) => done({ err: e instanceof Error ? e.message : String(e) }),
          )
        },
        service,
        method,
        args,
      )) as { ok?: T; err?: string }
      if (r.err !== undefined) throw new Error(r.err)
      return r.ok as T
    },
    async waitForWindows(n: number, timeoutMs = 10_000) {
      let handles: string[] = []
      await waitUntil(async () => (handles = await b.getWindowHandles()).length === n, timeoutMs, `${n} windows`)
      return handles
    },
    async switchToWindow(match: (url: string) => boolean, timeoutMs = 10_000) {
      let found = ''
      await waitUntil(
        async () => {
          for (const h of await b.getWindowHandles()) {
            await b.switchToWindow(h)
            if (match(await b.getUrl())) {
              found = h
              return true
            }
          }
          return false
        },
        timeoutMs,
        'a matching window',
      )
      return found
    },
    async waitForPage(timeoutMs = 15_000) {
      await waitUntil(
        async () =>
          (await b.execute(() => {
            const w = window as unknown as { quillbank?: unknown }
            const root = document.getElementById('app')
            return document.readyState === 'complete' && !!w.quillbank && !!root && root.childElementCount > 0
          })) === true,
        timeoutMs,
        'the page to render',
      )
    },
    async settle() {
      // Transitions in flight (a route's fade) end first, so a picture shows the page that was asked for.
      await b.executeAsync((done: () => void) => {
        const ending = document
          .getAnimations()
          .filter((a) => Number.isFinite(Number(a.effect?.getComputedTiming().endTime)))
          .map((a) => a.finished.catch(() => undefined))
        void Promise.race([Promise.all(ending), new Promise((r) => setTimeout(r, 1000))]).then(() =>
          requestAnimationFrame(() => requestAnimationFrame(() => done())),
        )
      })
    },
    async screenshot(name: string) {
      const file = artifactPath(name.endsWith('.png') ? name : `${name}.png`)
      await app.settle()
      // WebKit's screenshot waits for the page's next frame, and without compositing (the shell's mode on
      // machines without a GPU) a page that does not change draws none: keep a near-invisible pixel
      // changing until the picture is taken.
      await b.execute(() => {
        const dot = document.createElement('div')
        dot.setAttribute('data-e2e-frame-nudge', '')
        dot.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none'
        document.body.appendChild(dot)
        let odd = false
        const tick = () => {
          if (!dot.isConnected) return
          odd = !odd
          dot.style.background = odd ? 'rgba(0,0,0,0.004)' : 'rgba(0,0,0,0.008)'
          setTimeout(tick, 16)
        }
        tick()
      })
      try {
        await b.saveScreenshot(file)
      } finally {
        await b.execute(() => document.querySelector('[data-e2e-frame-nudge]')?.remove())
      }
      return file
    },
    async screenshotScreen(name: string) {
      const file = artifactPath(name.endsWith('.png') ? name : `${name}.png`)
      await app.settle()
      execFileSync('import', ['-window', 'root', file])
      return file
    },
    activateAction(name: string) {
      execFileSync(
        'gdbus',
        [
          'call',
          '--session',
          '--dest',
          APP_ID,
          '--object-path',
          APP_PATH,
          '--method',
          'org.gtk.Actions.Activate',
          name,
          '[]',
          '{}',
        ],
        { encoding: 'utf8', timeout: 10_000 },
      )
    },
    close: cleanup,
  }
  return app
}

/** Runs the shell directly (no driver) and waits for it, as for `--version`. */
export function runShell(args: string[], env: Record<string, string> = {}, bin = QUILLBANK_BIN) {
  return spawnSync(bin, args, { env: { ...process.env, ...env }, encoding: 'utf8', timeout: 30_000 })
}
