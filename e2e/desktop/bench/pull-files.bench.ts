// The Files tab of the 60-file, 6,000-line pull request in the real shell (WebKit under Xvfb):
//  1. the Files tab clicked → the first diff rows on screen painted (goal ≤ 400 ms; includes the file list request);
//  2. every file opened, then scrolled top to bottom in 600 px steps, one per frame: the slowest frame;
//  3. a keystroke in a line comment form → its echo painted, p95 (goal ≤ 16 ms).
// WebKit has no long-task entries, so (2) reports the longest gap between frames instead.
// Usage: QUILLBANK_BIN=<debug build>/quillbank e2e/desktop/run.sh ../desktop/bench/pull-files.bench.ts
import { test } from 'node:test'
import { percentile as pct } from '@quillbank/testkit'
import { launchApp, makeProfile, startDevserver, waitUntil } from '../lib/index.ts'

// Echo times come in whole frames: p95 needs a few hundred keys to be steady.
const KEYS = Number(process.env['BENCH_KEYS'] ?? 300)

const RUNS = 7

test('pull request files in the shell', async () => {
  const server = await startDevserver()
  const profile = makeProfile('qb-bench-pulls-')
  const app = await launchApp({ profile, server: server.url })
  try {
    const tokens = await server.signIn('olivia')
    const repoId = (await server.call('/__dev/state')).body.pulls.pulls.find((p: { number: number }) => p.number === 240).repo_id
    await app.waitForPage()
    await app.call(
      'TokenService',
      'Save',
      JSON.stringify({ access_token: tokens.access_token, refresh_token: tokens.refresh_token }),
    )
    const route = `#/pulls/${repoId}/240`
    const b = app.browser

    const opened: number[] = []
    for (let i = 0; i < RUNS; i++) {
      await b.execute(() => location.reload())
      await app.waitForPage()
      await waitUntil(
        async () => (await b.execute(() => !!document.querySelector('[data-app-frame], nav'))) as boolean,
        30_000,
        'the frame',
      )
      await b.execute((r: string) => void (location.hash = r), route)
      await waitUntil(
        async () =>
          (await b.execute(() =>
            [...document.querySelectorAll('[role="tab"]')].some((x) => x.textContent?.includes('Files')),
          )) as boolean,
        30_000,
        'the pull request tabs',
      )
      opened.push(
        (await b.execute(
          () =>
            new Promise<number>((done) => {
              const tab = [...document.querySelectorAll<HTMLElement>('[role="tab"]')].find((x) =>
                x.textContent?.includes('Files'),
              )!
              const t0 = performance.now()
              const check = () => {
                const row = document.querySelector('.diff-row')
                if (row && row.getBoundingClientRect().top < innerHeight)
                  requestAnimationFrame(() => done(performance.now() - t0))
                else requestAnimationFrame(check)
              }
              tab.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0 }))
              tab.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }))
              tab.click()
              check()
            }),
        )) as number,
      )
    }
    console.log(
      `shell: Files tab opened → visible diff drawn: median ${pct(opened, 50).toFixed(1)} ms, worst ${Math.max(...opened).toFixed(1)} ms over ${RUNS} runs (goal ≤ 400 ms)`,
    )

    await b.execute(async () => {
      for (;;) {
        const folded = document.querySelector<HTMLElement>('button[aria-expanded="false"][aria-controls^="pull-file-"]')
        if (!folded) break
        folded.click()
        await new Promise((r) => requestAnimationFrame(r))
      }
    })
    const scrollOnce = async (max: number) =>
      (await b.execute(
        (max: number) =>
          new Promise<{ worst: number; over50: number; steps: number }>((done) => {
            let el: HTMLElement | null = document.querySelector('.diff-row')
            while (el && !(el.scrollHeight > el.clientHeight && /(auto|scroll)/.test(getComputedStyle(el).overflowY)))
              el = el.parentElement
            const box = el ?? (document.scrollingElement as HTMLElement)
            box.scrollTop = 0
            const gaps: number[] = []
            let last = performance.now()
            let steps = 0
            const step = (now: number) => {
              gaps.push(now - last)
              last = now
              const before = box.scrollTop
              box.scrollTop += 600
              steps++
              if (box.scrollTop === before || steps >= max)
                done({ worst: Math.max(...gaps.slice(1)), over50: gaps.slice(1).filter((g) => g > 50).length, steps })
              else requestAnimationFrame(step)
            }
            requestAnimationFrame(step)
          }),
        max,
      )) as { worst: number; over50: number; steps: number }
    const scroll = await scrollOnce(80)
    const again = await scrollOnce(80)
    const cv = await b.execute(() => CSS.supports('content-visibility', 'auto'))
    // The same frames without scrolling: what a frame costs here at all.
    const idle = (await b.execute(
      () =>
        new Promise<number>((done) => {
          const gaps: number[] = []
          let last = 0
          const tick = (now: number) => {
            if (last) gaps.push(now - last)
            last = now
            if (gaps.length < 60) requestAnimationFrame(tick)
            else done(gaps.sort((x, y) => x - y)[30]!)
          }
          requestAnimationFrame(tick)
        }),
    )) as number
    console.log(
      `shell: scroll the whole diff (${scroll.steps} steps): slowest frame ${scroll.worst.toFixed(1)} ms, ${scroll.over50} frames over 50 ms; second pass: slowest ${again.worst.toFixed(1)} ms, ${again.over50} over 50 ms (content-visibility ${cv ? 'supported' : 'not supported'}; median idle frame ${idle.toFixed(1)} ms)`,
    )

    // The floor: plain rows of the same size and colours, no framework, scrolled the same way.
    const plain = (await b.execute(
      () =>
        new Promise<{ worst: number; over50: number; steps: number }>((done) => {
          const box = document.createElement('div')
          box.style.cssText = 'position:fixed;inset:0;overflow:auto;z-index:9999;background:#fff;font:12px/20px monospace'
          const colours = ['', '#dcfce7', '#fee2e2']
          box.innerHTML = Array.from(
            { length: 8000 },
            (_, i) =>
              `<div style="height:20px;white-space:pre;background:${colours[i % 3]}">${String(i).padStart(5)} ${String(i + 1).padStart(5)} + export function step${i}(input: number): number { // v2</div>`,
          ).join('')
          document.body.append(box)
          const gaps: number[] = []
          let last = performance.now()
          let steps = 0
          const step = (now: number) => {
            gaps.push(now - last)
            last = now
            const before = box.scrollTop
            box.scrollTop += 600
            steps++
            if (box.scrollTop === before || steps >= 80) {
              box.remove()
              done({ worst: Math.max(...gaps.slice(1)), over50: gaps.slice(1).filter((g) => g > 50).length, steps })
            } else requestAnimationFrame(step)
          }
          requestAnimationFrame(step)
        }),
    )) as { worst: number; over50: number; steps: number }
    console.log(
      `shell floor: 8,000 plain rows scrolled the same way (${plain.steps} steps): slowest frame ${plain.worst.toFixed(1)} ms, ${plain.over50} frames over 50 ms`,
    )

    await b.execute(() => {
      document.querySelector<HTMLElement>('.diff-row.diff-add button')!.click()
    })
    await waitUntil(
      async () => (await b.execute(() => !!document.querySelector('textarea[aria-label^="Comment on line"]'))) as boolean,
      10_000,
      'the line form',
    )
    // Each key is timed from its own keydown: keys often come faster than frames, so several share one frame.
    // "painted": the rendering update that drew the echo has run (rAF, then a task after it). It leaves out the
    // compositor's drawing of that frame, so "next frame" (the frame after it began) is given as an upper bound.
    // "last key" is the earlier figure, timed from the latest keydown, which under-counts keys sharing a frame.
    const typeInto = async (selector: string | null) => {
      await b.execute((selector: string | null) => {
        const w = window as unknown as { __echo: { painted: number[]; next: number[]; last: number[] } }
        w.__echo = { painted: [], next: [], last: [] }
        let ta = selector ? document.querySelector<HTMLTextAreaElement>(selector) : null
        if (!ta) {
          ta = document.createElement('textarea')
          ta.style.cssText = 'position:fixed;top:10px;left:10px;z-index:9999;width:300px;height:60px'
          document.body.append(ta)
        }
        ta.focus()
        let down = 0
        ta.addEventListener('keydown', () => (down = performance.now()), { capture: true })
        ta.addEventListener('input', () => {
          const t0 = down
          requestAnimationFrame(() => {
            setTimeout(() => {
              const now = performance.now()
              w.__echo.painted.push(now - t0)
              w.__echo.last.push(now - down)
            }, 0)
            requestAnimationFrame(() => w.__echo.next.push(performance.now() - t0))
          })
        })
      }, selector)
      for (let i = 0; i < KEYS; i++) await b.keys(i % 20 === 19 ? 'Enter' : 'a')
      await new Promise((r) => setTimeout(r, 300))
      const e = (await b.execute(
        () => (window as unknown as { __echo: { painted: number[]; next: number[]; last: number[] } }).__echo,
      )) as {
        painted: number[]
        next: number[]
        last: number[]
      }
      const f = (xs: number[]) => `p95 ${pct(xs, 95).toFixed(1)} ms, median ${pct(xs, 50).toFixed(1)} ms`
      return `${f(e.painted)} over ${e.painted.length} keys; next frame ${f(e.next)}; last key (earlier method) ${f(e.last)}`
    }
    await b.execute(() => {
      document.querySelector<HTMLElement>('.diff-row.diff-add button')!.click()
    })
    await waitUntil(
      async () => (await b.execute(() => !!document.querySelector('textarea[aria-label^="Comment on line"]'))) as boolean,
      10_000,
      'the line form',
    )
    console.log(
      `shell: keystroke in a line comment → echo painted: ${await typeInto('textarea[aria-label^="Comment on line"]')} (goal p95 ≤ 16 ms)`,
    )
    // The floor: a bare text area above the page, typed into the same way.
    console.log(`shell floor: keystroke in a bare text area → echo painted: ${await typeInto(null)}`)
  } finally {
    await app.close()
    profile.remove()
    await server.stop()
  }
})
