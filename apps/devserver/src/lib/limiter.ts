/** Counts failures per key in a sliding window; callers refuse with 429 once the limit is reached. */
export class Limiter {
  private hits = new Map<string, number[]>()

  constructor(private readonly now: () => number) {}

  private recent(key: string, windowMs: number): number[] {
    const t = this.now()
    const list = (this.hits.get(key) ?? []).filter((x) => x > t - windowMs)
    if (list.length) this.hits.set(key, list)
    else this.hits.delete(key)
    return list
  }

  /** Milliseconds until the key may try again, or 0 when it may now. */
  blockedFor(key: string, limit: number, windowMs: number): number {
    const list = this.recent(key, windowMs)
    if (list.length < limit) return 0
    return Math.max(1, list[list.length - limit]! + windowMs - this.now())
  }

  fail(key: string): void {
    const list = this.hits.get(key) ?? []
    list.push(this.now())
    this.hits.set(key, list)
  }

  clear(key?: string): void {
    if (key === undefined) this.hits.clear()
    else this.hits.delete(key)
  }
}
