// The shell's native top-level windows as the X server sees them (titles are not visible to WebDriver).
import { execFileSync } from 'node:child_process'

export interface NativeWindow {
  id: string
  title: string
  x: number
  y: number
  width: number
  height: number
}

export function nativeWindows(): NativeWindow[] {
  const text = execFileSync('xwininfo', ['-root', '-children'], { encoding: 'utf8' })
  const out: NativeWindow[] = []
  // 0x1200007 "Quillbank": ("quillbank" "Quillbank")  1280x800+0+0  +0+0
  for (const m of text.matchAll(/^\s+(0x[0-9a-f]+) "((?:[^"\\]|\\.)*)": \(("[^"]*") ("[^"]*")\)\s+(\d+)x(\d+)/gim)) {
    if (!/quillbank/i.test(m[3] + m[4])) continue
    // GDK keeps an unmapped leader window per client; only shown windows count.
    const info = execFileSync('xwininfo', ['-id', m[1]], { encoding: 'utf8' })
    if (!/Map State:\s+IsViewable/.test(info)) continue
    const x = Number(info.match(/Absolute upper-left X:\s+(-?\d+)/)?.[1] ?? 0)
    const y = Number(info.match(/Absolute upper-left Y:\s+(-?\d+)/)?.[1] ?? 0)
    out.push({ id: m[1], title: m[2], x, y, width: Number(m[5]), height: Number(m[6]) })
  }
  return out
}

/** The brightest grey level (0 to 1) of a screen region in a screenshot. */
export function brightest(png: string, x: number, y: number, width: number, height: number): number {
  const out = execFileSync(
    'convert',
    [png, '-crop', `${width}x${height}+${x}+${y}`, '+repage', '-colorspace', 'Gray', '-format', '%[fx:maxima]', 'info:'],
    { encoding: 'utf8' },
  )
  return Number(out.trim())
}
