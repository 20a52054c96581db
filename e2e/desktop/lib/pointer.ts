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
  await app.browser.execute(() => {
    const w = window as unknown as { __qbPointer?: { x: number; y: number } }
    delete w.__qbPointer
    addEventListener('mousemove', (e) => (w.__qbPointer = { x: e.clientX, y: e.clientY }), { once: true, capture: true })
  })
  const win = (await app.browser.execute(() => ({ w: innerWidth, h: innerHeight }))) as { w: number; h: number }
  // Somewhere inside the viewport whatever the window's offset; two moves so the second is a real motion.
  const probe = { x: Math.round(win.w / 2), y: Math.round(win.h / 2) }
  xdotool(['mousemove', String(probe.x - 7), String(probe.y - 7), 'sleep', '0.05', 'mousemove', String(probe.x), String(probe.y)])
  let seen: Point | null = null
  for (let i = 0; i < 50 && !seen; i++) {
    seen = (await app.browser.execute(() => (window as unknown as { __qbPointer?: Point }).__qbPointer ?? null)) as Point | null
    if (!seen) await new Promise((r) => setTimeout(r, 50))
  }
  if (!seen) throw new Error('the page saw no pointer motion; is the shell window on the screen?')
  return { x: probe.x - seen.x, y: probe.y - seen.y }
}

/**
 * A mouse drag from one screen point to another: press, a few small moves past GTK's drag threshold with
 * pauses so the drag and its pointer grab start, travel in steps, rest over the target, release.
 */
export function dragOnScreen(from: Point, to: Point, opts: { steps?: number; stepMs?: number } = {}): void {
  const steps = opts.steps ?? 12
  const pause = ((opts.stepMs ?? 25) / 1000).toFixed(3)
  const r = (n: number) => String(Math.round(n))
  const args = ['mousemove', r(from.x), r(from.y), 'sleep', '0.05', 'mousedown', '1', 'sleep', '0.1']
  for (let i = 1; i <= 4; i++) args.push('mousemove', r(from.x + i * 3), r(from.y + i * 2), 'sleep', pause)
  args.push('sleep', '0.15')
  const start = { x: from.x + 12, y: from.y + 8 }
  for (let i = 1; i <= steps; i++) {
    args.push('mousemove', r(start.x + ((to.x - start.x) * i) / steps), r(start.y + ((to.y - start.y) * i) / steps), 'sleep', pause)
  }
  // Over the target for a moment, with one last small motion so WebKit has a fresh position when the drop comes.
  args.push('sleep', '0.1', 'mousemove', r(to.x + 1), r(to.y), 'sleep', '0.05', 'mousemove', r(to.x), r(to.y), 'sleep', '0.1')
  args.push('mouseup', '1')
  xdotool(args)
}

/** A drag between two page points (viewport pixels), given the viewport's origin on the screen. */
export function dragInPage(origin: Point, from: Point, to: Point, opts?: { steps?: number; stepMs?: number }): void {
  dragOnScreen({ x: origin.x + from.x, y: origin.y + from.y }, { x: origin.x + to.x, y: origin.y + to.y }, opts)
}
