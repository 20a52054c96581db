import { mount } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h, nextTick } from 'vue'
import {
  formatDateTimeSeconds,
  formatDateTimeYear,
  formatDurationMs,
  formatDurationSeconds,
  relativeTime,
  useLiveClock,
  useVisiblePolling,
} from '@/shared/composables/useLive'

const NOW = Date.UTC(2025, 2, 5, 14, 3, 9)
const at = (seconds: number) => NOW + seconds * 1000

describe('relativeTime', () => {
  it.each([
    [0, 'just now'],
    [4.4, 'just now'],
    [-4.4, 'just now'],
    [4.5, 'in 5 seconds'], // halves round upwards
    [-4.5, 'just now'],
    [-5, '5 seconds ago'],
    [-59, '59 seconds ago'],
    [-60, '1 minute ago'],
    [-89, '1 minute ago'],
    [-90, '1 minute ago'], // -1.5 rounds upwards to -1
    [90, 'in 2 minutes'],
    [-130, '2 minutes ago'],
    [3, 'just now'],
    [300, 'in 5 minutes'],
    [-3_599, '60 minutes ago'],
    [-3_600, '1 hour ago'],
    [7_200, 'in 2 hours'],
    [-86_399, '24 hours ago'],
    [-86_400, 'yesterday'],
    [86_400, 'tomorrow'],
    [-36 * 3_600, 'yesterday'],
    [-3 * 86_400, '3 days ago'],
    [-40 * 86_400, '40 days ago'],
  ])('%s s → %s', (s, text) => {
    expect(relativeTime(at(s), NOW)).toBe(text)
  })

  it('takes dates and texts, and answers nothing for unreadable times', () => {
    expect(relativeTime(new Date(at(-120)), new Date(NOW))).toBe('2 minutes ago')
    expect(relativeTime(new Date(at(-120)).toISOString(), NOW)).toBe('2 minutes ago')
    expect(relativeTime('not a date', NOW)).toBe('')
    expect(relativeTime(null, NOW)).toBe('')
  })
})

describe('durations', () => {
  it.each([
    [0, '0s'],
    [9, '9s'],
    [60, '1m'],
    [67, '1m 7s'],
    [3_600, '1h'],
    [3_661, '1h 1m'],
    [90_061, '1d 1h'],
    [86_400 + 59, '1d 59s'],
    [12.9, '12s'],
    [-5, '0s'],
  ])('seconds %s → %s', (n, text) => {
    expect(formatDurationSeconds(n)).toBe(text)
  })

  it.each([
    [0, '0s'],
    [999, '0s'],
    [9_000, '9s'],
    [187_000, '3m 07s'],
    [60_000, '1m 00s'],
    [7_500_000, '2h 5m'],
    [3_725_000, '1h 2m'],
    [65_000, '1m 05s'],
    [3_600_000, '1h 0m'],
    [100_800_000, '1d 4h'],
    [-1, '0s'],
  ])('milliseconds %s → %s', (ms, text) => {
    expect(formatDurationMs(ms)).toBe(text)
  })
})

describe('dates', () => {
  it('writes British English with seconds', () => {
    expect(formatDateTimeSeconds(NOW)).toBe('5 Mar, 14:03:09')
    expect(formatDateTimeSeconds(Date.UTC(2025, 11, 24, 7, 0, 0))).toBe('24 Dec, 07:00:00')
  })
  it('writes British English with the year', () => {
    expect(formatDateTimeYear(NOW)).toBe('5 Mar 2025, 14:03')
    expect(formatDateTimeYear('2024-01-09T00:05:00Z')).toBe('9 Jan 2024, 00:05')
  })
  it('answers nothing for a missing time', () => {
    expect(formatDateTimeYear(undefined)).toBe('')
    expect(formatDateTimeSeconds('x')).toBe('')
  })
})

describe('timers', () => {
  afterEach(() => vi.useRealTimers())

  it('the live clock is empty until mounted, ticks, and stops when unmounted', async () => {
    vi.useFakeTimers()
    vi.setSystemTime(NOW)
    let clock: ReturnType<typeof useLiveClock> | undefined
    const C = defineComponent({
      setup() {
        clock = useLiveClock(1_000)
        return () => h('span', String(clock!.value))
      },
    })
    const w = mount(C)
    expect(clock!.value).toBe(NOW)
    vi.advanceTimersByTime(1_000)
    expect(clock!.value).toBe(NOW + 1_000)
    w.unmount()
    vi.advanceTimersByTime(5_000)
    expect(clock!.value).toBe(NOW + 1_000)
  })

  it('polls only while the document is visible', async () => {
    vi.useFakeTimers()
    const fn = vi.fn()
    let state: DocumentVisibilityState = 'visible'
    vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => state)
    const w = mount(defineComponent({ setup: () => (useVisiblePolling(fn, 1_000), () => h('i')) }))
    vi.advanceTimersByTime(1_000)
    expect(fn).toHaveBeenCalledTimes(1)
    state = 'hidden'
    vi.advanceTimersByTime(3_000)
    expect(fn).toHaveBeenCalledTimes(1)
    state = 'visible'
    vi.advanceTimersByTime(1_000)
    expect(fn).toHaveBeenCalledTimes(2)
    w.unmount()
    vi.advanceTimersByTime(5_000)
    expect(fn).toHaveBeenCalledTimes(2)
    await nextTick()
  })
})
