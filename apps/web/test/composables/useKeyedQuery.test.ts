import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope, nextTick, ref } from 'vue'
import { BACKGROUND_GRACE_MS, clearAll, primeQuery, refreshAll, useKeyedQuery } from '@/shared/composables/useKeyedQuery'

/** A fetcher whose answers the test hands out one by one. */
function controlled<T>() {
  const calls: { resolve: (v: T) => void; reject: (e: unknown) => void; signal: AbortSignal }[] = []
  const fetcher = vi.fn(
    ({ signal }: { signal: AbortSignal }) =>
      new Promise<T>((resolve, reject) => {
        calls.push({ resolve, reject, signal })
      }),
  )
  return { fetcher, calls }
}

const flush = async () => {
  for (let i = 0; i < 5; i++) await Promise.resolve()
  await nextTick()
}

let scope: ReturnType<typeof effectScope>
beforeEach(() => {
  scope = effectScope()
  clearAll()
})
afterEach(() => {
  scope.stop()
  vi.useRealTimers()
})

const inScope = <T>(fn: () => T): T => scope.run(fn)!

describe('useKeyedQuery', () => {
  it('loads, caches, and starts the next query on the key from the cache', async () => {
    const { fetcher, calls } = controlled<number[]>()
    const q = inScope(() => useKeyedQuery('list', fetcher, { default: () => [] }))
    expect(q.data.value).toEqual([])
    expect(q.status.value).toBe('pending')
    calls[0].resolve([1, 2])
    await flush()
    expect(q.data.value).toEqual([1, 2])
    expect(q.status.value).toBe('success')

    const again = controlled<number[]>()
    const q2 = inScope(() => useKeyedQuery('list', again.fetcher, { default: () => [] }))
    expect(q2.data.value).toEqual([1, 2])
    expect(q2.pending.value).toBe(true)
  })

  it('skips the load while the cached value is fresh', async () => {
    const { fetcher, calls } = controlled<string>()
    const q = inScope(() => useKeyedQuery('fresh', fetcher, { staleTime: 60_000 }))
    calls[0].resolve('v1')
    await flush()
    const second = controlled<string>()
    const q2 = inScope(() => useKeyedQuery('fresh', second.fetcher, { staleTime: 60_000 }))
    expect(second.fetcher).not.toHaveBeenCalled()
    expect(q2.status.value).toBe('success')
    expect(q2.data.value).toBe('v1')
    expect(q.data.value).toBe('v1')
  })

  it('keeps the older data when a refetch fails', async () => {
    const { fetcher, calls } = controlled<string>()
    const q = inScope(() => useKeyedQuery('k', fetcher))
    calls[0].resolve('old')
    await flush()
    void q.refresh()
    calls[1].reject(new Error('boom'))
    await flush()
    expect(q.status.value).toBe('error')
    expect((q.error.value as Error).message).toBe('boom')
    expect(q.data.value).toBe('old')
  })

  it('never lets a load that was running when mutate was called overwrite the mutated value', async () => {
    const { fetcher, calls } = controlled<string[]>()
    const q = inScope(() => useKeyedQuery('cards', fetcher, { default: (): string[] => [] }))
    q.mutate((cards) => [...cards, 'moved'])
    calls[0].resolve(['server'])
    await flush()
    expect(q.data.value).toEqual(['moved'])
    expect(q.status.value).toBe('success')
    // The next load is a normal one again.
    void q.refresh()
    calls[1].resolve(['server 2'])
    await flush()
    expect(q.data.value).toEqual(['server 2'])
  })

  it('drops answers and skips background refreshes while held', async () => {
    const { fetcher, calls } = controlled<string>()
    const q = inScope(() => useKeyedQuery('board', fetcher))
    calls[0].resolve('v1')
    await flush()
    const release = q.hold()
    await q.refresh({ background: true })
    expect(fetcher).toHaveBeenCalledTimes(1)
    void q.refresh()
    calls[1].resolve('v2')
    await flush()
    expect(q.data.value).toBe('v1')
    release()
    release() // twice releases once
    void q.refresh({ background: true })
    calls[2].resolve('v3')
    await flush()
    expect(q.data.value).toBe('v3')
  })

  it('does not cut short a recent load with a background refresh, but does an old one', async () => {
    vi.useFakeTimers()
    const { fetcher, calls } = controlled<string>()
    const q = inScope(() => useKeyedQuery('slow', fetcher))
    await q.refresh({ background: true })
    expect(fetcher).toHaveBeenCalledTimes(1)
    vi.advanceTimersByTime(BACKGROUND_GRACE_MS + 1)
    void q.refresh({ background: true })
    expect(fetcher).toHaveBeenCalledTimes(2)
    expect(calls[0].signal.aborted).toBe(true)
  })

  it('aborts the previous load of the query, which then ends silently', async () => {
    const { fetcher, calls } = controlled<string>()
    const q = inScope(() => useKeyedQuery('k', fetcher))
    void q.refresh()
    expect(calls[0].signal.aborted).toBe(true)
    calls[0].resolve('late')
    calls[1].resolve('current')
    await flush()
    expect(q.data.value).toBe('current')
  })

  it('follows key changes: value from the new key, reload unless fresh', async () => {
    const id = ref('1')
    const { fetcher, calls } = controlled<string>()
    const q = inScope(() => useKeyedQuery(() => `project-${id.value}`, fetcher, { default: () => 'none', staleTime: 60_000 }))
    calls[0].resolve('p1')
    await flush()
    id.value = '2'
    await flush()
    expect(q.data.value).toBe('none')
    expect(fetcher).toHaveBeenCalledTimes(2)
    calls[1].resolve('p2')
    await flush()
    // Back to a key whose value is fresh: no load.
    id.value = '1'
    await flush()
    expect(q.data.value).toBe('p1')
    expect(fetcher).toHaveBeenCalledTimes(2)
    expect(q.status.value).toBe('success')
  })

  it('drops a load for the old key when the key changes to a fresh one', async () => {
    const id = ref('a')
    const { fetcher, calls } = controlled<string>()
    const other = controlled<string>()
    inScope(() => useKeyedQuery('item-b', other.fetcher, { staleTime: 60_000 }))
    other.calls[0].resolve('b')
    await flush()
    const q = inScope(() => useKeyedQuery(() => `item-${id.value}`, fetcher, { staleTime: 60_000 }))
    id.value = 'b'
    await flush()
    calls[0].resolve('a, late')
    await flush()
    expect(q.data.value).toBe('b')
  })

  it('reloads when a watched source changes', async () => {
    const filter = ref('open')
    const { fetcher } = controlled<string>()
    inScope(() => useKeyedQuery('issues', fetcher, { watch: [filter] }))
    filter.value = 'closed'
    await flush()
    expect(fetcher).toHaveBeenCalledTimes(2)
  })

  it('aborts and leaves when its scope ends; refreshAll reaches only live queries, once per key', async () => {
    const a = controlled<string>()
    const b = controlled<string>()
    const inner = effectScope()
    const qa = inner.run(() => useKeyedQuery('shared', a.fetcher))!
    const qb = inScope(() => useKeyedQuery('shared', b.fetcher))
    const gone = controlled<string>()
    inner.run(() => useKeyedQuery('gone', gone.fetcher))
    a.calls[0].resolve('x')
    b.calls[0].resolve('y')
    await flush()
    inner.stop()
    expect(gone.calls[0].signal.aborted).toBe(true)
    const all = refreshAll()
    expect(gone.fetcher).toHaveBeenCalledTimes(1)
    expect(a.fetcher).toHaveBeenCalledTimes(1)
    expect(b.fetcher).toHaveBeenCalledTimes(2)
    b.calls[1].resolve('z')
    await all
    expect(qb.data.value).toBe('z')
    expect(qa.data.value).toBe('y')
  })

  it('does not load when immediate is false', () => {
    const { fetcher } = controlled<string>()
    const q = inScope(() => useKeyedQuery('later', fetcher, { immediate: false }))
    expect(fetcher).not.toHaveBeenCalled()
    expect(q.status.value).toBe('idle')
  })

  it('applies transform before caching', async () => {
    const { fetcher, calls } = controlled<{ data: number[] }>()
    const q = inScope(() => useKeyedQuery('t', fetcher, { transform: (r) => r.data.length }))
    calls[0].resolve({ data: [1, 2, 3] })
    await flush()
    expect(q.data.value).toBe(3)
  })

  it('primeQuery loads a key after its screen has closed, so the next screen starts from the new value', async () => {
    const page = effectScope()
    const first = controlled<string[]>()
    page.run(() => useKeyedQuery('client-c1', first.fetcher, { default: () => [] }))
    first.calls[0].resolve(['Shop'])
    await flush()
    // The screen closes while the reload is on its way; a refresh of the live query would be aborted.
    let answer!: (v: string[]) => void
    const primed = primeQuery('client-c1', () => new Promise<string[]>((r) => (answer = r)))
    page.stop()
    answer(['Shop', 'Loyalty app'])
    await primed
    const next = inScope(() => useKeyedQuery('client-c1', controlled<string[]>().fetcher, { default: () => [] }))
    expect(next.data.value).toEqual(['Shop', 'Loyalty app'])
    // A failed load keeps what was cached, and live queries on the key receive a new value.
    await primeQuery('client-c1', () => Promise.reject(new Error('offline')))
    expect(next.data.value).toEqual(['Shop', 'Loyalty app'])
    await primeQuery('client-c1', async () => ['Shop'])
    expect(next.data.value).toEqual(['Shop'])
  })
})
