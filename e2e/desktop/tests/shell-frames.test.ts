// Frames inside the app page: none of them reaches a bound method or an application event, and none
// makes the shell open the system browser; the page's own calls keep working.
import assert from 'node:assert/strict'
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { after, before, describe, test } from 'node:test'
import { launchApp, makeProfile, startDevserver, waitUntil, type App, type Devserver, type Profile } from '../lib/index.ts'

/** A stand-in system browser: GIO's default handler for http(s) writes each address it gets to a file. */
function fakeBrowser(profile: Profile): () => string[] {
  const log = join(profile.dir, 'opened.txt')
  const script = join(profile.dir, 'fake-browser.sh')
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`)
  chmodSync(script, 0o755)
  const apps = join(profile.data, 'applications')
  mkdirSync(apps, { recursive: true })
  writeFileSync(
    join(apps, 'qb-fake-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Fake browser\nExec=${script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`,
  )
  writeFileSync(
    join(profile.config, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=qb-fake-browser.desktop\nx-scheme-handler/https=qb-fake-browser.desktop\n',
  )
  return () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter(Boolean) : [])
}

interface Report {
  frame: string
  kind: string
  value: string
}

describe('frames in the app page', () => {
  let server: Devserver
  let profile: Profile
  let app: App
  let opened: () => string[]

  before(async () => {
    server = await startDevserver()
    profile = makeProfile('qb-e2e-frames-')
    opened = fakeBrowser(profile)
    app = await launchApp({ profile, server: server.url })
    await app.waitForPage()
    // Something worth stealing.
    await app.call('TokenService', 'Save', JSON.stringify({ access_token: 'secret-access', refresh_token: 'secret-refresh' }))
  })
  after(async () => {
    await app?.close()
    profile?.remove()
    await server?.stop()
  })

  test('no frame of any kind, nested or not, calls a bound method or hears an event', async () => {
    const reports = (await app.browser.executeAsync((httpURL: string, done: (r: unknown) => void) => {
      const reports: Report[] = []
      window.addEventListener('message', (e) => {
        if (e.data && typeof e.data === 'object' && 'frame' in e.data) reports.push(e.data as Report)
      })
      // What each frame tries: the message channel directly, the runtime, and listening for app events.
      const probe = (name: string) => `<script>
        (function () {
          var report = function (kind, value) {
            try { (window.top || parent).postMessage({ frame: ${JSON.stringify(name)}, kind: kind, value: String(value) }, '*') } catch (e) {}
          };
          var h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quillbank;
          report('loaded', typeof h);
          if (h) h.postMessage(JSON.stringify({ t: 'call', s: 'TokenService', m: 'Load', a: [] })).then(
            function (r) { report('called', r) }, function (e) { report('refused', e && e.message) });
          if (h) h.postMessage(JSON.stringify({ t: 'emit', n: 'quillbank:app:frame-probe', d: ${JSON.stringify(name)} })).then(
            function () { report('emitted', '') }, function (e) { report('refused-emit', e && e.message) });
          try {
            // A frame of the page's own origin could reach the page's runtime itself.
            var top = window.top;
            if (top !== window && top.quillbank) top.quillbank.call('TokenService', 'Load').then(
              function (r) { report('called', r) }, function (e) { report('refused', e && e.message) });
          } catch (e) { report('cross-origin', '') }
          if (window.quillbank) {
            report('runtime', 'present');
            window.quillbank.on('quillbank:app:probe-to-frames', function (d) { report('heard', d) });
          }
        })();
      </script>`
      const nestIn = (inner: string) => `<iframe src="${inner}"></iframe>`
      const dataURL = (name: string) => 'data:text/html,' + encodeURIComponent(probe(name))
      const blobURL = (name: string) => URL.createObjectURL(new Blob([probe(name)], { type: 'text/html' }))
      const add = (name: string, set: (f: HTMLIFrameElement) => void) => {
        const f = document.createElement('iframe')
        f.dataset.probe = name
        set(f)
        document.body.appendChild(f)
        return f
      }
      add('data', (f) => (f.src = dataURL('data')))
      add('srcdoc', (f) => (f.srcdoc = probe('srcdoc')))
      add('blob', (f) => (f.src = blobURL('blob')))
      add('http', (f) => (f.src = httpURL))
      add('nested-data', (f) => (f.srcdoc = nestIn(dataURL('nested-data'))))
      const attr = (html: string) => html.replace(/&/g, '&amp;').replace(/"/g, '&quot;')
      add(
        'nested-srcdoc',
        (f) => (f.src = 'data:text/html,' + encodeURIComponent(`<iframe srcdoc="${attr(probe('nested-srcdoc'))}"></iframe>`)),
      )
      add('nested-blob', (f) => (f.srcdoc = nestIn(blobURL('nested-blob'))))
      add('nested-http', (f) => (f.srcdoc = nestIn(httpURL + '?nested')))
      // about:blank belongs to the page's origin: the page itself reaches into it.
      const blank = add('blank', () => {})
      const results: Report[] = []
      const win = blank.contentWindow as unknown as {
        webkit?: { messageHandlers?: { quillbank?: { postMessage(m: string): Promise<unknown> } } }
        quillbank?: unknown
      }
      const channel = win?.webkit?.messageHandlers?.quillbank
      const tries: Promise<void>[] = []
      results.push({ frame: 'blank', kind: 'loaded', value: typeof channel })
      if (win?.quillbank) results.push({ frame: 'blank', kind: 'runtime', value: 'present' })
      if (channel) {
        tries.push(
          channel.postMessage(JSON.stringify({ t: 'call', s: 'TokenService', m: 'Load', a: [] })).then(
            (r) => void results.push({ frame: 'blank', kind: 'called', value: String(r) }),
            (e: Error) => void results.push({ frame: 'blank', kind: 'refused', value: e.message }),
          ),
        )
      }
      const q = (
        window as unknown as { quillbank: { emit(n: string, d: unknown): void; call(s: string, m: string): Promise<unknown> } }
      ).quillbank
      // Give the frames time to load and try, then send them an event; the page's own call still works.
      setTimeout(() => {
        q.emit('quillbank:app:probe-to-frames', 'for frames')
        setTimeout(() => {
          Promise.all(tries)
            .then(() => q.call('TokenService', 'Load'))
            .then(
              (own) => done({ reports: [...reports, ...results], own }),
              (e: Error) => done({ error: e.message }),
            )
        }, 1500)
      }, 2500)
    }, `${server.url}/`)) as { reports?: Report[]; own?: string; error?: string }

    assert.equal(reports.error, undefined)
    const got = reports.reports!
    const leaked = got.filter((r) => r.kind === 'called' || r.kind === 'emitted' || r.kind === 'runtime' || r.kind === 'heard')
    assert.deepEqual(leaked, [], JSON.stringify(got))
    assert.ok(!JSON.stringify(got).includes('secret-access'), JSON.stringify(got))
    // The about:blank frame's own channel is refused rather than answered.
    for (const r of got.filter((r) => r.frame === 'blank' && r.kind === 'refused'))
      assert.equal(r.value, 'not allowed from this page')
    assert.match(reports.own!, /secret-access/)
  })

  test('only what the user opens reaches the system browser', async () => {
    // The frames above tried to load the devserver's address; a deliberate open goes through.
    const wanted = 'https://example.invalid/opened-on-purpose'
    await app.call('Browser', 'OpenURL', wanted)
    await waitUntil(() => opened().includes(wanted), 10_000, 'the fake browser to be started')
    assert.deepEqual(
      opened().filter((u) => u !== wanted),
      [],
      'frames and scripted navigations open nothing',
    )
    // A scripted main-frame navigation to the web is not a click: nothing opens and the page stays.
    await app.browser.execute((u: string) => void (window.location.href = u), 'https://example.invalid/scripted')
    await app.call('Browser', 'OpenURL', wanted + '?again')
    await waitUntil(() => opened().includes(wanted + '?again'), 10_000, 'the second deliberate open')
    assert.ok(!opened().includes('https://example.invalid/scripted'), opened().join('\n'))
    assert.match((await app.browser.execute(() => location.href)) as string, /^qbapp:\/\/app\//)
  })
})
