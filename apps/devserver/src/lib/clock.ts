/** The server's time. Tests move it through the control API to expire tokens and links without waiting. */
export class Clock {
  private offset = 0

  now(): number {
    return Date.now() + this.offset
  }

  iso(ms = this.now()): string {
    return new Date(ms).toISOString()
  }

  set(ms: number): void {
    this.offset = ms - Date.now()
  }

  advance(ms: number): void {
    this.offset += ms
  }

  reset(): void {
    this.offset = 0
  }
}

/** "15m", "30s", "250ms", "2h", "1d" or a bare number of seconds, in milliseconds. */
export function parseDuration(text: string): number {
  const m = /^(\d+(?:\.\d+)?)(ms|s|m|h|d)?$/.exec(text.trim())
  if (!m) throw new Error(`bad duration ${JSON.stringify(text)}`)
  const n = Number(m[1])
  const unit = { ms: 1, s: 1000, m: 60_000, h: 3_600_000, d: 86_400_000 }[m[2] ?? 's']!
  return Math.round(n * unit)
}
