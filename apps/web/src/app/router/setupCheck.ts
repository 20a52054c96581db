// Whether the server still needs its first set-up, asked once per page life.
import { api } from '@/api'

let answer: Promise<boolean> | null = null

export function needsSetup(ask: () => Promise<unknown> = api.instance.get): Promise<boolean> {
  answer ??= ask().then(
    (reply) => {
      const r = reply as { needs_setup?: unknown; data?: { needs_setup?: unknown } } | null
      return (r?.data?.needs_setup ?? r?.needs_setup) === true
    },
    () => {
      // Not known: let this navigation through and ask again next time.
      answer = null
      return false
    },
  )
  return answer
}

/** After a successful set-up: the answer is "no" from now on. */
export function resetSetupCheck(): void {
  answer = Promise.resolve(false)
}
