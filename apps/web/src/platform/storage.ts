// Page storage with JSON values. A value of null removes the key; storage that refuses is treated as empty.
import { customRef, type Ref } from 'vue'

export type StorageKind = 'local' | 'session'

function store(kind: StorageKind): Storage | undefined {
  try {
    return kind === 'local' ? window.localStorage : window.sessionStorage
  } catch {
    return undefined
  }
}

export function readJson<T = unknown>(kind: StorageKind, key: string): T | null {
  let raw: string | null | undefined
  try {
    raw = store(kind)?.getItem(key)
  } catch {
    return null
  }
  if (raw === null || raw === undefined) return null
  try {
    return JSON.parse(raw) as T
  } catch {
    // written by hand or by an older build without JSON
    return raw as T
  }
}

/** Writes the value; answers whether the storage took it. */
export function writeJson(kind: StorageKind, key: string, value: unknown): boolean {
  try {
    const s = store(kind)
    if (!s) return false
    if (value === null || value === undefined) s.removeItem(key)
    else s.setItem(key, JSON.stringify(value))
    return true
  } catch {
    return false
  }
}

export function removeKey(kind: StorageKind, key: string): void {
  try {
    store(kind)?.removeItem(key)
  } catch {
    // nothing stored, nothing to remove
  }
}

/** A text value kept in storage; other windows of the same origin see local-storage changes. */
export function storageRef(kind: StorageKind, key: string): Ref<string | null> {
  const read = () => {
    const v = readJson<unknown>(kind, key)
    return typeof v === 'string' ? v : null
  }
  return customRef<string | null>((track, trigger) => {
    let value = read()
    if (kind === 'local' && typeof window !== 'undefined') {
      window.addEventListener('storage', (e) => {
        if (e.key !== key && e.key !== null) return
        const next = read()
        if (next !== value) {
          value = next
          trigger()
        }
      })
    }
    return {
      get() {
        track()
        return value
      },
      set(next) {
        value = next
        writeJson(kind, key, next)
        trigger()
      },
    }
  })
}
