// The palette's work-item search: one request 250 ms after the last change; older answers are dropped.
import { workResults, type PaletteWorkItem } from './paletteEntries'
import type { Issue } from '@quillbank/contract'

export const WORK_SEARCH_DELAY_MS = 250
export const WORK_SEARCH_MIN = 2

export interface WorkSearchHooks {
  search: (q: string, signal: AbortSignal) => Promise<readonly Partial<Issue>[]>
  /** `searching`: a request is in flight; `waiting`: one is due once typing pauses. */
  onChange: (state: { results: PaletteWorkItem[]; searching: boolean; waiting: boolean }) => void
  setTimer?: (fn: () => void, ms: number) => unknown
  clearTimer?: (handle: unknown) => void
}

export function createWorkSearch(hooks: WorkSearchHooks) {
  const setTimer = hooks.setTimer ?? ((fn, ms) => setTimeout(fn, ms))
  const clearTimer = hooks.clearTimer ?? ((h) => clearTimeout(h as ReturnType<typeof setTimeout>))
  let timer: unknown = null
  let controller: AbortController | null = null
  let seq = 0
  let results: PaletteWorkItem[] = []
  let searching = false

  const emit = () => hooks.onChange({ results, searching, waiting: timer !== null })

  function cancel() {
    seq++
    if (timer !== null) clearTimer(timer)
    timer = null
    controller?.abort()
    controller = null
  }

  /** q is the trimmed, lower-cased query. */
  function change(q: string) {
    cancel()
    searching = false
    if (q.length < WORK_SEARCH_MIN) {
      results = []
      emit()
      return
    }
    const mine = seq
    timer = setTimer(() => {
      timer = null
      const ctl = new AbortController()
      controller = ctl
      searching = true
      emit()
      hooks.search(q, ctl.signal).then(
        (items) => {
          if (mine !== seq) return
          results = workResults(items)
          finish()
        },
        () => {
          if (mine !== seq) return
          results = []
          finish()
        },
      )
    }, WORK_SEARCH_DELAY_MS)
    emit()
  }

  function finish() {
    controller = null
    searching = false
    emit()
  }

  /** Closing the palette: nothing pending, nothing kept. */
  function reset() {
    cancel()
    results = []
    searching = false
    emit()
  }

  return { change, reset }
}
