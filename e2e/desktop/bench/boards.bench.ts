// Board benchmark in the real shell on the 10 × 100 fixture: navigation to every card drawn, drop → card drawn
// in its new place over 30 drags with the X pointer (GTK drag and drop into WebKit), and the same move by
// keyboard through a card's move menu. Prints median and p95 in milliseconds. Run inside e2e/desktop/run.sh
// (X server, session bus, keyring); QUILLBANK_BIN picks the shell. BOARD_BENCH_TRACE=1 also prints where the
// time after a drop goes.
import { launchApp, startDevserver, waitUntil, type App } from '../lib/index.ts'
import { boardRequests, captureMoves, columnLayout, firstCardIn, openBoard, showAllIssues } from '../lib/board.ts'
import { dragInPage, viewportOrigin, type Point } from '../lib/pointer.ts'
import { medianP95Line } from '@quillbank/testkit'

const RUNS = Number(process.env['BOARD_BENCH_RUNS'] ?? 10)
const TRACE = !!process.env['BOARD_BENCH_TRACE']
const MOVES = 30
const KEY_MOVES = 10
const CARDS = 1000

const line = (name: string, xs: number[]) => console.log(medianP95Line(name, xs))
const pageValue = <T>(app: App, name: string) =>
  app.browser.execute((n: string) => (window as unknown as Record<string, unknown>)[n] ?? null, name) as Promise<T | null>

async function untilPageValue<T>(app: App, name: string, what: string): Promise<T> {
  let v: T | null = null
  await waitUntil(async () => (v = await pageValue<T>(app, name)) !== null, 10_000, what)
  return v!
}

/**
 * Navigation from the project's Overview to the frame after the last of the board's cards is in the page. The
 * board's address carries "All issues", so the sprint filter leaves every card on it.
 */
async function navigation(app: App, boardHash: string): Promise<number> {
  await app.browser.execute(() =>
    [...document.querySelectorAll<HTMLAnchorElement>('nav[aria-label="Main"] a')]
      .find((a) => a.textContent?.trim() === 'Overview')!
      .click(),
  )
  await waitUntil(
    () => app.browser.execute(() => document.querySelectorAll('li[data-card-key]').length === 0) as Promise<boolean>,
    15_000,
    'the board to go',
  )
  return (await app.browser.executeAsync(
    (cards: number, hash: string, done: (ms: number) => void) => {
      const t0 = performance.now()
      location.hash = hash
      const tick = () =>
        document.querySelectorAll('li[data-card-key]').length >= cards
          ? requestAnimationFrame(() => done(performance.now() - t0))
          : requestAnimationFrame(tick)
      tick()
    },
    CARDS,
    boardHash,
  )) as number
}

/**
 * Page-side probes for the drops: the time of each drop event and, for the card being moved, the frame after it
 * is in its new column (found in a frame callback, then one more frame: the frame that drew it has ended).
 * With the trace on, also the script and layout time right after the drop and the pauses of the main thread.
 */
async function installDropProbes(app: App) {
  await app.browser.execute((trace: boolean) => {
    const w = window as unknown as Record<string, unknown> & { __drops: number[]; __tasks: number[] }
    w.__drops = []
    w.__tasks = []
    // On the window, registered before any drag: it runs before the board's own drop handlers.
    addEventListener('drop', () => w.__drops.push(performance.now()), true)
    if (!trace) return
    // The drag library binds its window listeners when a drag starts: time them, so the script after a drop
    // splits into theirs and the microtasks that run after them (the board's redraw).
    const add = EventTarget.prototype.addEventListener
    const remove = EventTarget.prototype.removeEventListener
    const timed = new WeakMap<object, EventListener>()
    EventTarget.prototype.addEventListener = function (
      this: EventTarget,
      type: string,
      fn: unknown,
      opts?: boolean | AddEventListenerOptions,
    ) {
      if (this !== window || type !== 'drop' || typeof fn !== 'function') return add.call(this, type, fn as EventListener, opts)
      const f = fn as EventListener
      const wrapped =
        timed.get(f) ??
        ((e: Event) => {
          const a = performance.now()
          try {
            f.call(window, e)
          } finally {
            w['__dropListeners'] = (w['__dropListeners'] as number) + performance.now() - a
          }
        })
      timed.set(f, wrapped)
      return add.call(this, type, wrapped, opts)
    } as typeof add
    EventTarget.prototype.removeEventListener = function (
      this: EventTarget,
      type: string,
      fn: unknown,
      opts?: boolean | EventListenerOptions,
    ) {
      return remove.call(this, type, (typeof fn === 'function' && timed.get(fn)) || (fn as EventListener), opts)
    } as typeof remove
    add.call(window, 'drop', () => (w['__dropListeners'] = 0), true)
    // After the board's own drop handlers and the redraw they schedule: force layout and time it.
    addEventListener('drop', () =>
      queueMicrotask(() =>
        queueMicrotask(() => {
          const a = performance.now()
          void document.body.offsetHeight
          w['__afterDrop'] = { script: a - w.__drops.at(-1)!, listeners: w['__dropListeners'], layout: performance.now() - a }
        }),
      ),
    )
    // A task every few milliseconds while the main thread is free; gaps are time it was busy or blocked.
    const ch = new MessageChannel()
    ch.port1.onmessage = () => {
      w.__tasks.push(performance.now())
      if (w.__tasks.length > 4000) w.__tasks.splice(0, 2000)
      setTimeout(() => ch.port2.postMessage(0), 2)
    }
    ch.port2.postMessage(0)
  }, TRACE)
}

/** Arms the watcher for `key` arriving in column `id`; its time lands in window.__drawn. */
const watchFor = (app: App, id: number, key: string) =>
  app.browser.execute(
    (id: number, key: string) => {
      const w = window as unknown as { __drawn?: number | null }
      w.__drawn = null
      const col = document.querySelector(`[data-column-id="${id}"]`)!
      const tick = () =>
        col.querySelector(`li[data-card-key="${CSS.escape(key)}"]`)
          ? requestAnimationFrame(() => (w.__drawn = performance.now()))
          : requestAnimationFrame(tick)
      tick()
    },
    id,
    key,
  )

/** The longest stretch around the last drop in which the main thread ran no task. */
const longestPause = (app: App) =>
  app.browser.execute(() => {
    const w = window as unknown as { __drops: number[]; __tasks: number[] }
    const d = w.__drops.at(-1)!
    const ts = w.__tasks.filter((t) => t > d - 300 && t < d + 1500)
    let best = { from: 0, to: 0 }
    for (let i = 1; i < ts.length; i++)
      if (ts[i]! - ts[i - 1]! > best.to - best.from) best = { from: ts[i - 1]! - d, to: ts[i]! - d }
    return best
  }) as Promise<{ from: number; to: number }>

const server = await startDevserver({ fixture: 'boards-scale' })
const app = await launchApp({ server: server.url })
try {
  await app.waitForPage()
  // The same window size as the Chromium bench's viewport.
  await app.browser.setWindowSize(1920, 1080)
  await openBoard(app, server, 'dmitri', 'Acme storefront')
  const boardHash = await showAllIssues(app)
  const shown = (await app.browser.execute(() => `${innerWidth}×${innerHeight}`)) as string
  console.log(`shell viewport ${shown}`)

  const nav: number[] = []
  for (let i = 0; i < RUNS; i++) nav.push(await navigation(app, boardHash))
  line('board navigation to 1,000 cards drawn (shell)', nav)

  // Drops: the first card of a column to the top of the next one.
  const origin = await viewportOrigin(app)
  await captureMoves(app)
  await installDropProbes(app)
  const drops: number[] = []
  const traces: string[] = []
  for (let i = 0; i < MOVES; i++) {
    const cols = await columnLayout(app)
    const from = cols[i % 3]!
    const to = cols[(i % 3) + 1]!
    const card = from.cards[0]!
    const target = to.cards[0]!.box
    const sent = (await boardRequests(app)).length
    await watchFor(app, to.id, card.key)
    const start: Point = { x: card.box.x + card.box.width / 2, y: card.box.y + 12 }
    await dragInPage(app, origin, start, { x: target.x + target.width / 2, y: target.y + 8 })
    await waitUntil(async () => (await firstCardIn(app, to.id)) === card.key, 10_000, `move ${i + 1}: the card in its new column`)
    const drawn = await untilPageValue<number>(app, '__drawn', `move ${i + 1}: the frame after the card`)
    const drop = (await app.browser.execute(() => (window as unknown as { __drops: number[] }).__drops.at(-1) ?? null)) as
      number | null
    if (drop === null) throw new Error(`move ${i + 1}: no drop event`)
    drops.push(drawn - drop)
    if (TRACE) {
      const after = (await pageValue<{ script: number; listeners: number; layout: number }>(app, '__afterDrop'))!
      const pause = await longestPause(app)
      traces.push(
        `drawn +${(drawn - drop).toFixed(0)}, script ${after.script.toFixed(0)} (drag library's listeners ${after.listeners.toFixed(0)}), layout ${after.layout.toFixed(0)}, main thread idle-less ${pause.from.toFixed(0)}…+${pause.to.toFixed(0)}`,
      )
    }
    // The move answered and the board fetched again before the next drag, as a user's pace allows.
    await waitUntil(
      async () => {
        const reqs = (await boardRequests(app)).slice(sent)
        const move = reqs.findIndex((r) => r.method === 'POST' && r.path.endsWith('/move'))
        return move >= 0 && reqs[move]!.status === 200 && reqs.slice(move + 1).some((r) => r.method === 'GET' && r.status === 200)
      },
      15_000,
      `move ${i + 1}: the move sent and the board fetched again`,
    )
  }
  line('drop to card drawn in its new place (shell)', drops)

  if (TRACE) {
    for (const [i, t] of traces.entries()) console.log(`  move ${i + 1}: ${t} (ms from the drop)`)
    // Drops that change nothing: a card let go on its own place. What is left is the drag's own end.
    const still: number[] = []
    for (let i = 0; i < 8; i++) {
      const card = (await columnLayout(app))[0]!.cards[1]!
      await app.browser.execute(() => {
        const w = window as unknown as { __still?: number | null }
        w.__still = null
        const t = () => {
          const t0 = performance.now()
          requestAnimationFrame(() => requestAnimationFrame(() => (w.__still = performance.now() - t0)))
        }
        document.addEventListener('drop', t, { capture: true, once: true })
      })
      const at = { x: card.box.x + card.box.width / 2, y: card.box.y + 12 }
      await dragInPage(app, origin, at, { x: at.x + 10, y: at.y + 2 })
      still.push(await untilPageValue<number>(app, '__still', 'the drop on its own place'))
    }
    line('trace: drop on its own place (nothing moves) to two frames', still)
    // The floor for any change on this machine: one card element moved by a DOM call, no drag, no Vue.
    const floor: number[] = []
    for (let i = 0; i < 8; i++) {
      floor.push(
        (await app.browser.executeAsync((done: (ms: number) => void) => {
          const lists = document.querySelectorAll('[data-column-id] ol')
          const li = lists[0]!.querySelector(':scope > li')!
          const t0 = performance.now()
          lists[1]!.prepend(li)
          requestAnimationFrame(() =>
            requestAnimationFrame(() => {
              const ms = performance.now() - t0
              lists[0]!.prepend(li)
              setTimeout(() => done(ms), 300)
            }),
          )
        })) as number,
      )
    }
    line('trace: a card element moved by a DOM call to two frames', floor)
  }

  // The same moves by keyboard: Enter on a card's move button opens its menu, two steps down reach the first
  // "Move to <column>", and Enter there moves the card; focus follows it. Timed from the keydown to the frame
  // after the menu, and after the card with focus on it, is in its new column.
  const menus: number[] = []
  const keyMoves: number[] = []
  for (let i = 0; i < KEY_MOVES; i++) {
    const card = (await columnLayout(app))[0]!.cards[0]!
    await app.browser.execute((key: string) => {
      const w = window as unknown as { __keyAt: number; __menu: number | null }
      w.__menu = null
      document.querySelector<HTMLElement>(`li[data-card-key="${CSS.escape(key)}"] [aria-label^="Move #"]`)!.focus()
      const tick = () =>
        document.querySelector('[role="menuitem"]')
          ? requestAnimationFrame(() => (w.__menu = performance.now() - w.__keyAt))
          : requestAnimationFrame(tick)
      addEventListener('keydown', () => ((w.__keyAt = performance.now()), requestAnimationFrame(tick)), {
        capture: true,
        once: true,
      })
    }, card.key)
    await app.browser.keys(['Enter'])
    menus.push(await untilPageValue<number>(app, '__menu', `key move ${i + 1}: the menu`))
    await app.browser.keys(['ArrowDown'])
    await app.browser.keys(['ArrowDown'])
    const label = (await app.browser.execute(() => document.activeElement?.textContent?.trim() ?? '')) as string
    const toId = (await app.browser.execute(
      (label: string) =>
        [...document.querySelectorAll<HTMLElement>('section[data-column-id]')].find(
          (c) => label === `Move to ${c.getAttribute('aria-label')}`,
        )?.dataset['columnId'] ?? null,
      label,
    )) as string | null
    if (toId === null) throw new Error(`key move ${i + 1}: focus is on "${label}", not on a column`)
    await app.browser.execute(
      (key: string, id: number) => {
        const w = window as unknown as { __keyAt: number; __keyMoved: number | null }
        w.__keyMoved = null
        const col = document.querySelector(`[data-column-id="${id}"]`)!
        const there = () => !!col.querySelector(`li[data-card-key="${CSS.escape(key)}"]`) && col.contains(document.activeElement)
        const tick = () =>
          there() ? requestAnimationFrame(() => (w.__keyMoved = performance.now() - w.__keyAt)) : requestAnimationFrame(tick)
        addEventListener('keydown', () => ((w.__keyAt = performance.now()), requestAnimationFrame(tick)), {
          capture: true,
          once: true,
        })
      },
      card.key,
      Number(toId),
    )
    const sent = (await boardRequests(app)).length
    await app.browser.keys(['Enter'])
    keyMoves.push(await untilPageValue<number>(app, '__keyMoved', `key move ${i + 1}: the card in its new column`))
    await waitUntil(
      async () => (await boardRequests(app)).slice(sent).some((r) => r.method === 'GET' && r.status === 200),
      15_000,
      `key move ${i + 1}: the board fetched again`,
    )
  }
  line("keyboard: Enter on a card's move button to its menu drawn (shell)", menus)
  line('keyboard: Enter on "Move to …" to the card drawn in its new column, focused (shell)', keyMoves)
} finally {
  await app.close()
  await server.stop()
}
