// Times as people read them, and the timers that keep them current.
import { onMounted, onUnmounted, ref, type Ref } from 'vue'

export type TimeInput = Date | number | string | null | undefined

const relative = new Intl.RelativeTimeFormat('en', { numeric: 'auto' })
const withSeconds = new Intl.DateTimeFormat('en-GB', {
  day: 'numeric',
  month: 'short',
  hour: '2-digit',
  minute: '2-digit',
  second: '2-digit',
  hourCycle: 'h23',
})
const withYear = new Intl.DateTimeFormat('en-GB', {
  day: 'numeric',
  month: 'short',
  year: 'numeric',
  hour: '2-digit',
  minute: '2-digit',
  hourCycle: 'h23',
})

function toMillis(t: TimeInput): number | undefined {
  if (t === null || t === undefined || t === '') return undefined
  const ms = t instanceof Date ? t.getTime() : typeof t === 'number' ? t : Date.parse(t)
  return Number.isFinite(ms) ? ms : undefined
}

/** "just now", "5 minutes ago", "in 2 hours", "yesterday"; empty for a missing or unreadable time. */
export function relativeTime(time: TimeInput, now: TimeInput = Date.now()): string {
  const t = toMillis(time)
  const n = toMillis(now)
  if (t === undefined || n === undefined) return ''
  const s = Math.round((t - n) / 1000)
  const abs = Math.abs(s)
  if (abs < 5) return 'just now'
  if (abs < 60) return relative.format(s, 'second')
  if (abs < 3_600) return relative.format(Math.round(s / 60), 'minute')
  if (abs < 86_400) return relative.format(Math.round(s / 3_600), 'hour')
  return relative.format(Math.round(s / 86_400), 'day')
}

/** Seconds as their two largest parts: "1d 4h", "5m", "3m 7s"; "0s" for nothing. */
export function formatDurationSeconds(n: number): string {
  let rest = Math.max(0, Math.floor(Number.isFinite(n) ? n : 0))
  const parts: string[] = []
  for (const [size, letter] of [
    [86_400, 'd'],
    [3_600, 'h'],
    [60, 'm'],
    [1, 's'],
  ] as const) {
    const count = Math.floor(rest / size)
    rest -= count * size
    if (count > 0) parts.push(`${count}${letter}`)
  }
  return parts.length === 0 ? '0s' : parts.slice(0, 2).join(' ')
}

/** Milliseconds for run times: "1d 4h", "2h 5m", "3m 07s", "9s". */
export function formatDurationMs(ms: number): string {
  const t = Math.floor(Math.max(0, Number.isFinite(ms) ? ms : 0) / 1000)
  const d = Math.floor(t / 86_400)
  const h = Math.floor((t % 86_400) / 3_600)
  const m = Math.floor((t % 3_600) / 60)
  const s = t % 60
  if (t >= 86_400) return `${d}d ${h}h`
  if (t >= 3_600) return `${h}h ${m}m`
  if (t >= 60) return `${m}m ${String(s).padStart(2, '0')}s`
  return `${s}s`
}

/** "5 Mar, 14:03:09" */
export function formatDateTimeSeconds(time: TimeInput): string {
  const t = toMillis(time)
  return t === undefined ? '' : withSeconds.format(t)
}

/** "5 Mar 2025, 14:03" */
export function formatDateTimeYear(time: TimeInput): string {
  const t = toMillis(time)
  return t === undefined ? '' : withYear.format(t)
}

/** The current time in ms, updated every interval while the component is mounted; null before that. */
export function useLiveClock(interval = 10_000): Ref<number | null> {
  const now = ref<number | null>(null)
  let timer: ReturnType<typeof setInterval> | undefined
  onMounted(() => {
    now.value = Date.now()
    timer = setInterval(() => {
      now.value = Date.now()
    }, interval)
  })
  onUnmounted(() => clearInterval(timer))
  return now
}

/** Calls fn every interval after mount, only while the document is visible. */
export function useVisiblePolling(fn: () => unknown, interval = 30_000): void {
  let timer: ReturnType<typeof setInterval> | undefined
  onMounted(() => {
    timer = setInterval(() => {
      if (typeof document !== 'undefined' && document.visibilityState === 'hidden') return
      void fn()
    }, interval)
  })
  onUnmounted(() => clearInterval(timer))
}

export function useLive() {
  return {
    relativeTime,
    formatDurationSeconds,
    formatDurationMs,
    formatDateTimeSeconds,
    formatDateTimeYear,
    useLiveClock,
    useVisiblePolling,
  }
}
