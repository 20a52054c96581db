// The arithmetic of the log view: its lines, and which of them are in view.

/** The text's lines, without the empty one after a final line break. */
export function logLines(text: string): string[] {
  if (text === '') return []
  const lines = text.split('\n')
  if (lines[lines.length - 1] === '') lines.pop()
  return lines
}

/** Lines [start, end) to draw for a scroll position, with some to spare either side. */
export function visibleRange(count: number, scrollTop: number, height: number, linePx: number, spare = 20) {
  const first = Math.floor(Math.max(0, scrollTop) / linePx)
  const start = Math.max(0, first - spare)
  const end = Math.min(count, first + Math.ceil(height / linePx) + spare)
  return { start, end: Math.max(start, end) }
}
