// A newer deployment removed the bundle pieces this page still refers to: reload once to pick up the new ones.
import type { Router } from 'vue-router'

export const CHUNK_RELOAD_KEY = 'quillbank:chunk-reload'
const WINDOW_MS = 10_000
const CHUNK_ERROR =
  /Failed to fetch dynamically imported module|Importing a module script failed|error loading dynamically imported module/i

export function isChunkLoadError(e: unknown): boolean {
  const message = (e as { message?: unknown } | null)?.message
  return typeof message === 'string' && CHUNK_ERROR.test(message)
}

/** Reloads unless a reload for the same reason happened in the last 10 s; answers whether it reloads. */
export function reloadForChunk(
  storage: () => Storage = () => window.sessionStorage,
  reload: () => void = () => window.location.reload(),
  now = Date.now(),
): boolean {
  try {
    const s = storage()
    const last = Number(s.getItem(CHUNK_RELOAD_KEY))
    if (Number.isFinite(last) && last > 0 && now - last < WINDOW_MS) return false
    s.setItem(CHUNK_RELOAD_KEY, String(now))
  } catch {
    return false
  }
  reload()
  return true
}

export function installChunkReloadRecovery(router: Router): void {
  window.addEventListener('vite:preloadError', (event) => {
    event.preventDefault()
    reloadForChunk()
  })
  router.onError((e) => {
    if (isChunkLoadError(e)) reloadForChunk()
  })
}
