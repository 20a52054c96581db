// Today's local date (YYYY-MM-DD), moving on at midnight while the page stays open.
import { computed } from 'vue'
import { useLiveClock } from '@/shared/composables/useLive'
import { localDate } from '../work'

export function useToday() {
  const clock = useLiveClock(60_000)
  return computed(() => localDate(new Date(clock.value ?? Date.now())))
}
