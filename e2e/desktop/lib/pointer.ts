// Real pointer input for the shell: XTest events through xdotool, so a drag goes through GTK's own drag
// machinery (XDND) into WebKit, as a user's mouse does. WebDriver's pointer actions cannot do this: WebKit
// fires dragstart for them but never dragover or drop.
import { execFileSync } from 'node:child_process'
import type { App } from './app.ts'

export interface Point {
  x: number
  y: number
}

function xdotool(args: string[]): string {
  return execFileSync('xdotool', args, { encoding: 'utf8', timeout: 30_000 })
}

/**
 * Where the page's viewport origin is on the X screen. Found by moving the pointer over the page and reading
 * the position the page saw, so window decorations and the shell's own widgets need no guessing.
 */
export async function viewportOrigin(app: App): Promise<Point> {
  const win = (await app.browser.execute(() => ({ w: innerWidth, h: innerHeight }))) as { w: number; h: number }
  // Somewhere inside the viewport whatever the window's offset.
  const probe = { x: Math.round(win.w / 2), y: Math.round(win.h / 2) }
  await app.browser.execute(() => {
    const w = window as unknown as { __qbPointer?: Point | null; __qbPointerWatch?: boolean }
    if (w.__qbPointerWatch) return
    w.__qbPointerWatch = true
    addEventListener('mousemove', (e) => (w.__qbPointer = { x: e.clientX, y: e.clientY }), { capture: true })
  })
  /** Moves the pointer to a screen point and answers the first position the page sees after that. */
  const moveAndRead = async (p: Point): Promise<Point> => {
    await app.browser.execute(() => ((window as unknown as { __qbPointer?: Point | null }).__qbPointer = null))
    xdotool(['mousemove', String(p.x), String(p.y)])
    for (let i = 0; i < 60; i++) {
      const seen = (await app.browser.execute(
        () => (window as unknown as { __qbPointer?: Point | null }).__qbPointer ?? null,
      )) as Point | null
      if (seen) return seen
      await new Promise((res) => setTimeout(res, 50))
    }
    throw new Error('the page saw no pointer motion; is the shell window on the screen?')
  }
  // A move elsewhere first, read through, so the reading after the move to p can only be p's.
  const seenAt = async (p: Point): Promise<Point> => {
    await moveAndRead({ x: p.x - 5, y: p.y - 5 })
    return moveAndRead(p)
  }
  for (let attempt = 0; attempt < 3; attempt++) {
    const a = await seenAt(probe)
    const origin = { x: probe.x - a.x, y: probe.y - a.y }
    // A second point must agree, or a late event fooled the first reading.
    const check = { x: probe.x + 23, y: probe.y + 17 }
    const b = await seenAt(check)
    if (check.x - b.x === origin.x && check.y - b.y === origin.y) return origin
  }
  throw new Error('could not find the viewport on the screen: pointer readings disagree')
}

const r = (n: number) => String(Math.round(n))
const pause = (ms: number) => ['sleep', (ms / 1000).toFixed(3)]

interface DragSeen {
  started: boolean
  over: Point | null
}

/** Page state of the drag in progress: whether it started, and where the last dragover was. */
async function watchDrag(app: App): Promise<() => Promise<DragSeen>> {
  await app.browser.execute(() => {
    const w = window as unknown as { __qbDragSeen?: DragSeen; __qbDragWatch?: boolean }
    w.__qbDragSeen = { started: false, over: null }
    if (w.__qbDragWatch) return
    w.__qbDragWatch = true
    addEventListener('dragstart', () => (w.__qbDragSeen!.started = true), true)
    addEventListener('dragover', (e) => (w.__qbDragSeen!.over = { x: e.clientX, y: e.clientY }), true)
  })
  return () => app.browser.execute(() => (window as unknown as { __qbDragSeen: DragSeen }).__qbDragSeen) as Promise<DragSeen>
}

async function until(check: () => Promise<boolean>, ms: number): Promise<boolean> {
  const end = Date.now() + ms
  while (Date.now() < end) {
    if (await check()) return true
    await new Promise((res) => setTimeout(res, 20))
  }
  return false
}

/**
 * A mouse drag between two page points (viewport pixels), paced by what the page sees so a loaded machine
 * cannot outrun it: press and move past GTK's drag threshold until the page has its dragstart, travel in
 * steps, then move over the target until a dragover arrives there, and release.
 */
export async function dragInPage(
  app: App,
  origin: Point,
  from: Point,
  to: Point,
  opts: { steps?: number; stepMs?: number } = {},
): Promise<void> {
  const steps = opts.steps ?? 12
  const stepMs = opts.stepMs ?? 25
  const seen = await watchDrag(app)
  const at = (p: Point) => ({ x: origin.x + p.x, y: origin.y + p.y })
  const a = at(from)
  const b = at(to)
  xdotool(['mousemove', r(a.x), r(a.y), ...pause(50), 'mousedown', '1', ...pause(100)])
  let started = false
  let pos = a
  try {
    for (let round = 0; round < 4 && !started; round++) {
      const moves: string[] = []
      for (let i = 1; i <= 4; i++) {
        pos = { x: a.x + (round * 4 + i) * 3, y: a.y + (round * 4 + i) * 2 }
        moves.push('mousemove', r(pos.x), r(pos.y), ...pause(stepMs))
      }
      xdotool(moves)
      started = await until(async () => (await seen()).started, 1_000)
    }
    if (!started) throw new Error('the page saw no dragstart: WebKit started no drag')
    // Give GTK's drag grab a moment before the pointer travels.
    await new Promise((res) => setTimeout(res, 100))
    const travel: string[] = []
    for (let i = 1; i <= steps; i++)
      travel.push('mousemove', r(pos.x + ((b.x - pos.x) * i) / steps), r(pos.y + ((b.y - pos.y) * i) / steps), ...pause(stepMs))
    xdotool(travel)
    const near = (p: Point | null) => !!p && Math.abs(p.x - to.x) <= 3 && Math.abs(p.y - to.y) <= 3
    let over = false
    for (let round = 0; round < 10 && !over; round++) {
      // Small motions over the target: WebKit sends a dragover for each.
      xdotool(['mousemove', r(b.x + 1), r(b.y), ...pause(30), 'mousemove', r(b.x), r(b.y), ...pause(30)])
      over = await until(async () => near((await seen()).over), 300)
    }
    if (!over)
      throw new Error(`no dragover reached the target (${to.x}, ${to.y}); last at ${JSON.stringify((await seen()).over)}`)
  } finally {
    xdotool(['mouseup', '1'])
  }
}
