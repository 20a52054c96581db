// The keyed data cache through which screens load server data.
import {
  computed,
  getCurrentScope,
  onScopeDispose,
  ref,
  shallowRef,
  watch,
  type ComputedRef,
  type Ref,
  type ShallowRef,
  type WatchSource,
} from 'vue'

export type QueryStatus = 'idle' | 'pending' | 'success' | 'error'

export interface QueryContext {
  signal: AbortSignal
}

export interface RefreshOptions {
  /** Polling and other refreshes nobody waits for: skipped while held or while a recent load still runs. */
  background?: boolean
}

export interface KeyedQueryOptions<T, R> {
  default?: () => R
  transform?: (value: T) => R
  /** How long (ms) a loaded value counts as fresh. */
  staleTime?: number
  immediate?: boolean
  /** Further sources whose change reloads the query. */
  watch?: WatchSource[]
}

export interface KeyedQuery<R> {
  data: ShallowRef<R>
  status: Ref<QueryStatus>
  pending: ComputedRef<boolean>
  error: ShallowRef<unknown>
  refresh: (opts?: RefreshOptions) => Promise<void>
  execute: (opts?: RefreshOptions) => Promise<void>
  mutate: (fn: (current: R) => R) => void
  /** Keeps loads from replacing the value; call the returned function to let go. */
  hold: () => () => void
}

// A background refresh does not cut short a load of its own query younger than this.
export const BACKGROUND_GRACE_MS = 20_000

interface LiveQuery {
  refresh(opts?: RefreshOptions): Promise<void>
  receive(value: unknown): void
  mutate(fn: (current: unknown) => unknown): void
}

const cache = new Map<string, unknown>()
const loadedAt = new Map<string, number>()
const live = new Map<string, Set<LiveQuery>>()

function join(key: string, q: LiveQuery) {
  let set = live.get(key)
  if (!set) live.set(key, (set = new Set()))
  set.add(q)
}

function leave(key: string, q: LiveQuery) {
  const set = live.get(key)
  if (!set) return
  set.delete(q)
  if (set.size === 0) live.delete(key)
}

function isAbortError(e: unknown) {
  return (e as { name?: unknown } | null)?.name === 'AbortError'
}

export function useKeyedQuery<T, R = T>(
  key: string | (() => string),
  fetcher: (ctx: QueryContext) => Promise<T>,
  options: KeyedQueryOptions<T, R> & { default: () => R },
): KeyedQuery<R>
export function useKeyedQuery<T, R = T>(
  key: string | (() => string),
  fetcher: (ctx: QueryContext) => Promise<T>,
  options?: KeyedQueryOptions<T, R>,
): KeyedQuery<R | undefined>
export function useKeyedQuery<T, R = T>(
  key: string | (() => string),
  fetcher: (ctx: QueryContext) => Promise<T>,
  options: KeyedQueryOptions<T, R> = {},
): KeyedQuery<R | undefined> {
  const keyOf = () => (typeof key === 'function' ? key() : key)
  const initialFor = (k: string) => (cache.has(k) ? (cache.get(k) as R) : options.default?.())
  const isFresh = (k: string) => {
    const at = loadedAt.get(k)
    return options.staleTime !== undefined && at !== undefined && cache.has(k) && Date.now() - at < options.staleTime
  }

  let currentKey = keyOf()
  const data = shallowRef<R | undefined>(initialFor(currentKey))
  const status = ref<QueryStatus>('idle')
  const error = shallowRef<unknown>(null)
  const pending = computed(() => status.value === 'pending')

  let controller: AbortController | null = null
  let seq = 0
  let running = false
  let startedAt = 0
  let holds = 0
  // Set by mutate and hold: the load in flight must not replace what the user now sees.
  let touched = false

  const self: LiveQuery = {
    refresh: (opts) => refresh(opts),
    receive: (value) => {
      data.value = value as R
    },
    mutate: (fn) => mutate(fn as (current: R | undefined) => R | undefined),
  }

  function stopLoad() {
    seq++
    controller?.abort()
    controller = null
    running = false
  }

  async function refresh(opts: RefreshOptions = {}): Promise<void> {
    if (opts.background) {
      if (holds > 0) return
      if (running && Date.now() - startedAt < BACKGROUND_GRACE_MS) return
    }
    stopLoad()
    const mine = ++seq
    const ctl = new AbortController()
    controller = ctl
    const k = currentKey
    touched = false
    running = true
    startedAt = Date.now()
    status.value = 'pending'
    try {
      const value = await fetcher({ signal: ctl.signal })
      if (mine !== seq || ctl.signal.aborted) return
      if (touched || holds > 0) {
        status.value = 'success'
        return
      }
      const v = options.transform ? options.transform(value) : (value as unknown as R)
      cache.set(k, v)
      loadedAt.set(k, Date.now())
      data.value = v
      error.value = null
      status.value = 'success'
      for (const other of live.get(k) ?? []) if (other !== self) other.receive(v)
    } catch (e) {
      if (mine !== seq || ctl.signal.aborted || isAbortError(e)) return
      error.value = e
      status.value = 'error'
    } finally {
      if (mine === seq) {
        running = false
        controller = null
      }
    }
  }

  function mutate(fn: (current: R | undefined) => R | undefined) {
    const next = fn(data.value)
    data.value = next
    cache.set(currentKey, next)
    touched = true
    for (const other of live.get(currentKey) ?? []) if (other !== self) other.receive(next)
  }

  function hold(): () => void {
    holds++
    touched = true
    let released = false
    return () => {
      if (released) return
      released = true
      holds--
    }
  }

  join(currentKey, self)

  watch(keyOf, (next) => {
    if (next === currentKey) return
    leave(currentKey, self)
    currentKey = next
    join(next, self)
    data.value = initialFor(next)
    error.value = null
    if (isFresh(next)) {
      stopLoad()
      status.value = 'success'
    } else void refresh()
  })

  if (options.watch?.length) {
    watch(options.watch, () => {
      data.value = initialFor(currentKey)
      error.value = null
      void refresh()
    })
  }

  if (options.immediate !== false) {
    if (isFresh(currentKey)) status.value = 'success'
    else void refresh()
  }

  if (getCurrentScope()) {
    onScopeDispose(() => {
      stopLoad()
      leave(currentKey, self)
    })
  }

  return { data, status, pending, error, refresh, execute: refresh, mutate, hold }
}

/** Refetches every live query on the given keys (or on all keys) and waits for them. */
export async function refreshAll(keys?: string[]): Promise<void> {
  const wanted = keys ?? [...live.keys()]
  const runs: Promise<void>[] = []
  for (const k of wanted) {
    // One load per key; the others on the key receive its value.
    const first = live.get(k)?.values().next().value
    if (first) runs.push(first.refresh())
  }
  await Promise.all(runs)
}

/**
 * Loads a key whether or not a screen watches it, for a screen that is closing or not open yet: the value
 * lands in the cache and in every live query on the key. A failure leaves the cache as it was.
 */
export async function primeQuery<T>(key: string, load: () => Promise<T>): Promise<void> {
  let value: T
  try {
    value = await load()
  } catch {
    return
  }
  cache.set(key, value)
  loadedAt.set(key, Date.now())
  for (const q of live.get(key) ?? []) q.receive(value)
}

/** Forgets cached values and their times for the given keys, or for all. */
export function clearAll(keys?: string[]): void {
  if (!keys) {
    cache.clear()
    loadedAt.clear()
    return
  }
  for (const k of keys) {
    cache.delete(k)
    loadedAt.delete(k)
  }
}

/** Changes a key's value where no query is at hand: live queries show it at once, a load in flight does not undo it. */
export function mutateKey<T>(key: string, fn: (current: T) => T): void {
  const first = live.get(key)?.values().next().value
  if (first) first.mutate(fn as (current: unknown) => unknown)
  else if (cache.has(key)) cache.set(key, fn(cache.get(key) as T))
}

/** Reads a cached value without loading it. */
export function cachedValue<T>(key: string): T | undefined {
  return cache.get(key) as T | undefined
}
