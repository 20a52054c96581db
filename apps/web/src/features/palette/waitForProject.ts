// Waits for a project's record to show up in a list that refreshes on its own.
import { watch } from 'vue'

export function waitForProject<P extends { id: string }>(
  list: () => readonly P[],
  id: string,
  timeoutMs: number,
): Promise<boolean> {
  if (list().some((p) => p.id === id)) return Promise.resolve(true)
  return new Promise((resolve) => {
    const stop = watch(list, (l) => {
      if (l.some((p) => p.id === id)) done(true)
    })
    const timer = setTimeout(() => done(false), timeoutMs)
    function done(ok: boolean) {
      clearTimeout(timer)
      stop()
      resolve(ok)
    }
  })
}
