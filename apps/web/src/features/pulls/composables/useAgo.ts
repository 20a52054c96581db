// Relative times on a live clock that never lie in the future.
import { relativeTime, useLiveClock } from '@/shared/composables/useLive'

export function useAgo(interval = 30_000) {
  const clock = useLiveClock(interval)
  return (at: string | null | undefined) => {
    const now = clock.value ?? Date.now()
    const t = at ? Date.parse(at) : NaN
    return Number.isFinite(t) ? relativeTime(Math.min(t, now), now) : ''
  }
}
