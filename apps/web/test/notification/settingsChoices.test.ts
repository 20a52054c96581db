import { describe, expect, it } from 'vitest'
import { deviceLine, deviceName } from '@/features/notifications/devices'
import { DIGEST_HOURS, DIGEST_TIME_ZONES, timeZoneOptions } from '@/features/notifications/timeZones'

describe('push device names', () => {
  it.each([
    [
      'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36 Edg/120.0.2210.91',
      'Edge on Windows',
    ],
    [
      'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36 OPR/106.0.0.0',
      'Opera on Windows',
    ],
    ['Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0', 'Firefox on Linux'],
    [
      'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36',
      'Chrome on macOS',
    ],
    [
      'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.2 Safari/605.1.15',
      'Safari on macOS',
    ],
    [
      'Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.2 Mobile/15E148 Safari/604.1',
      'Safari on iOS',
    ],
    [
      'Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) CriOS/120.0.6099.119 Mobile/15E148 Safari/604.1',
      'Chrome on iOS',
    ],
    [
      'Mozilla/5.0 (iPad; CPU OS 17_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) FxiOS/121.0 Mobile/15E148 Safari/605.1.15',
      'Firefox on iOS',
    ],
    [
      'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.6099.144 Mobile Safari/537.36',
      'Chrome on Android',
    ],
    [
      'Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Mobile Safari/537.36 EdgA/120.0.0.0',
      'Edge on Android',
    ],
    [
      'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) HeadlessChrome/120.0.0.0 Safari/537.36',
      'Chrome on Linux',
    ],
    ['curl/8.4.0', 'Browser'],
    ['', 'Browser'],
  ])('%s → %s', (ua, name) => expect(deviceName(ua)).toBe(name))

  it('dates devices in British English', () => {
    expect(deviceLine({ created_at: '2025-03-05T14:03:09Z', last_success_at: '2025-12-24T08:30:00Z' })).toBe(
      'Added 5 Mar, 14:03 · Last delivered 24 Dec, 08:30',
    )
    expect(deviceLine({ created_at: '2025-03-05T14:03:09Z', last_success_at: null })).toBe(
      'Added 5 Mar, 14:03 · Nothing delivered yet',
    )
  })
})

describe('digest choices', () => {
  const labels = (browser: string, saved: string) => timeZoneOptions(browser, saved).map((o) => o.label)
  it.each([
    [
      'a browser zone in the list is marked where it stands',
      'Europe/Paris',
      'UTC',
      [...DIGEST_TIME_ZONES].map((z) => (z === 'Europe/Paris' ? 'Europe/Paris (this browser)' : z)),
    ],
    [
      'a browser zone outside the list is added, marked',
      'America/Chicago',
      'UTC',
      [...DIGEST_TIME_ZONES, 'America/Chicago (this browser)'],
    ],
    [
      'a saved zone outside the list is added too',
      'America/Chicago',
      'Pacific/Auckland',
      [...DIGEST_TIME_ZONES, 'America/Chicago (this browser)', 'Pacific/Auckland'],
    ],
    ['the same zone is added once', 'Asia/Seoul', 'Asia/Seoul', [...DIGEST_TIME_ZONES, 'Asia/Seoul (this browser)']],
    ['an unknown browser zone adds nothing', '', 'UTC', [...DIGEST_TIME_ZONES]],
  ])('%s', (_what, browser, saved, expected) => expect(labels(browser, saved)).toEqual(expected))

  it('offers the 24 whole hours', () => {
    expect(DIGEST_HOURS).toHaveLength(24)
    expect([DIGEST_HOURS[0], DIGEST_HOURS[9], DIGEST_HOURS[23]]).toEqual([
      { value: '0', label: '00:00' },
      { value: '9', label: '09:00' },
      { value: '23', label: '23:00' },
    ])
  })
})
