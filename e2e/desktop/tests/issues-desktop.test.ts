// The issue sheet in the real shell: hostile rendered markdown runs nothing in the webview, and an attachment
// pasted into a comment opens in the viewer and is saved through the save dialog.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { existsSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { HOSTILE_PAYLOADS } from '../../../apps/web/test/markdown/hostilePayloads.ts'
import {
  launchApp,
  makeProfile,
  nativeWindows,
  startDevserver,
  waitUntil,
  type App,
  type Profile,
  type StartedDevserver,
} from '../lib/index.ts'

const PNG_1PX = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=='

const present = (app: App, selector: string) =>
  app.browser.execute((s: string) => !!document.querySelector(s), selector) as Promise<boolean>
const waitFor = (app: App, selector: string, timeoutMs = 20_000) => waitUntil(() => present(app, selector), timeoutMs, selector)

describe('issue sheet in the shell', () => {
  let server: StartedDevserver
  let profile: Profile
  let app: App
  let sheetPath = ''

  before(async () => {
    server = await startDevserver()
    const tokens = await server.signIn('dmitri')
    const projects = await server.call('/projects', { token: tokens.access_token })
    const project = projects.body.data.find((p: { repos: { full_name: string }[] }) =>
      p.repos.some((r) => r.full_name === 'acme/mobile-app'),
    )
    const repo = project.repos.find((r: { full_name: string }) => r.full_name === 'acme/mobile-app')
    for (const body of [...HOSTILE_PAYLOADS, '**still bold**'])
      await server.call(`/project-repos/${repo.id}/issues/41/comments`, { token: tokens.access_token, body: { body } })
    sheetPath = `/projects/${project.id}?issue=${repo.id}:41`
    profile = makeProfile('qb-e2e-issues-')
    // The save dialog in the shell's own process, where the test can find and answer it.
    app = await launchApp({ profile, server: server.url, env: { GTK_USE_PORTAL: '0' } })
    await app.waitForPage()
    await app.call(
      'TokenService',
      'Save',
      JSON.stringify({ access_token: tokens.access_token, refresh_token: tokens.refresh_token }),
    )
    await app.browser.execute(() => location.reload())
    await app.waitForPage()
    await waitFor(app, '[data-app-frame], nav')
  })
  after(async () => {
    await app?.close()
    profile?.remove()
    await server?.stop()
  })

  test('none of the hostile payloads runs in the webview, ordinary markdown stays', async () => {
    await app.browser.execute((route: string) => {
      ;(window as unknown as { __ran: number[] }).__ran = []
      ;(window as unknown as { __pwned: (n: number) => void }).__pwned = (n) =>
        (window as unknown as { __ran: number[] }).__ran.push(n)
      location.hash = `#${route}`
    }, sheetPath)
    await waitFor(app, '[data-comment-id] .md strong')
    await app.settle()
    await new Promise((r) => setTimeout(r, 500))
    const result = (await app.browser.execute(() => {
      const bad: string[] = []
      for (const el of document.querySelectorAll(
        '[data-issue-comments] .md :is(script,style,svg,math,iframe,object,embed,form,meta,base,link,template)',
      ))
        bad.push(el.tagName)
      for (const el of document.querySelectorAll('[data-issue-comments] .md *'))
        for (const a of el.attributes)
          if (a.name.startsWith('on') || a.name === 'style' || (/href|src/.test(a.name) && !/^(https?:|blob:)/.test(a.value)))
            bad.push(`${el.tagName} ${a.name}`)
      return { ran: (window as unknown as { __ran: number[] }).__ran, bad }
    })) as { ran: number[]; bad: string[] }
    assert.deepEqual(result, { ran: [], bad: [] })
    await app.screenshot('issues-hostile-comments')
  })

  test('a pasted image opens in the viewer and is saved through the save dialog', async (t) => {
    await app.browser.execute((b64: string) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))
      const data = new DataTransfer()
      data.items.add(new File([bytes], 'pixel.png', { type: 'image/png' }))
      const box = document.querySelector('#issue-comment') as HTMLTextAreaElement
      box.focus()
      box.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }))
    }, PNG_1PX)
    await waitUntil(
      async () =>
        /!\[pixel\.png\]\(https?:\/\/[^)]+\)/.test(
          (await app.browser.execute(() => (document.querySelector('#issue-comment') as HTMLTextAreaElement).value)) as string,
        ),
      20_000,
      'the uploaded reference',
    )
    await app.browser.execute(() => {
      const box = document.querySelector('#issue-comment') as HTMLTextAreaElement
      box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', ctrlKey: true, bubbles: true }))
    })
    await waitUntil(
      () =>
        app.browser.execute(
          () =>
            !!(
              document.querySelector('[data-comment-id] img[data-quillbank-attachment]') as HTMLImageElement | null
            )?.src.startsWith('blob:'),
        ) as Promise<boolean>,
      20_000,
      'the attachment loaded as a blob',
    )
    await app.browser.execute(() =>
      (document.querySelector('[data-comment-id] img[data-quillbank-attachment]') as HTMLElement).click(),
    )
    await waitFor(app, '[data-testid="media-viewer"] img')
    await app.screenshot('issues-media-viewer')

    let hasXdotool = true
    try {
      execFileSync('xdotool', ['--version'], { stdio: 'ignore' })
    } catch {
      hasXdotool = false
    }
    if (!hasXdotool) {
      t.skip('xdotool is needed to answer the save dialog')
      return
    }
    const target = join(profile.dir, 'saved-pixel.png')
    const before = new Set(nativeWindows().map((w) => w.id))
    await app.browser.execute(() => {
      const b = [...document.querySelectorAll('[data-testid="media-viewer"] button')].find(
        (x) => x.textContent?.trim() === 'Download',
      ) as HTMLButtonElement
      setTimeout(() => b.click(), 0)
    })
    // The dialog is a new top-level window of the shell.
    await waitUntil(() => nativeWindows().some((w) => !before.has(w.id)), 20_000, 'the save dialog')
    const dialog = nativeWindows().find((w) => !before.has(w.id))!
    const env = { ...process.env, ...profile.env }
    // No window manager runs under the test display: focus the dialog directly.
    execFileSync('xdotool', ['windowfocus', '--sync', dialog.id], { env })
    execFileSync('xdotool', ['key', '--clearmodifiers', 'ctrl+a'], { env })
    execFileSync('xdotool', ['type', '--delay', '5', target], { env })
    execFileSync('xdotool', ['key', 'Return'], { env })
    await waitUntil(() => existsSync(target), 20_000, 'the saved file')
    assert.deepEqual(readFileSync(target), Buffer.from(PNG_1PX, 'base64'))
  })
})
