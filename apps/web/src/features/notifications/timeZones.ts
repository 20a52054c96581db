// The choices of the digest's "Timezone" and "Send at" selects.

export const DIGEST_TIME_ZONES = [
  'Europe/Lisbon',
  'Europe/London',
  'Europe/Madrid',
  'Europe/Paris',
  'Europe/Berlin',
  'UTC',
  'America/Sao_Paulo',
  'America/New_York',
  'America/Los_Angeles',
  'Asia/Dubai',
  'Asia/Kolkata',
  'Asia/Tokyo',
  'Australia/Sydney',
] as const

export interface ZoneOption {
  value: string
  label: string
}

/** The fixed list, then the browser's zone and the saved zone when missing; the browser's zone is marked. */
export function timeZoneOptions(browserZone: string | null | undefined, savedZone: string | null | undefined): ZoneOption[] {
  const zones: string[] = [...DIGEST_TIME_ZONES]
  for (const z of [browserZone, savedZone]) if (z && !zones.includes(z)) zones.push(z)
  return zones.map((z) => ({ value: z, label: z === browserZone ? `${z} (this browser)` : z }))
}

export function browserTimeZone(): string {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone || ''
  } catch {
    return ''
  }
}

/** "00:00" to "23:00". */
export const DIGEST_HOURS: ZoneOption[] = Array.from({ length: 24 }, (_, h) => ({
  value: String(h),
  label: `${String(h).padStart(2, '0')}:00`,
}))
