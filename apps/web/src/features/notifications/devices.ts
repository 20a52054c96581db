// How a push device is named and dated in the browser panel.

const BROWSERS: [RegExp, string][] = [
  [/\bEdg(e|A|iOS)?\//, 'Edge'],
  [/\bOPR\/|\bOpera\b|\bOPiOS\//, 'Opera'],
  [/\bFirefox\/|\bFxiOS\//, 'Firefox'],
  [/Chrome\/|\bCriOS\/|\bChromium\//, 'Chrome'],
  [/\bSafari\//, 'Safari'],
]

const SYSTEMS: [RegExp, string][] = [
  [/iPhone|iPad|iPod/, 'iOS'],
  [/Android/, 'Android'],
  [/Mac OS X|Macintosh/, 'macOS'],
  [/Windows/, 'Windows'],
  [/Linux|X11/, 'Linux'],
]

/** "<browser> on <system>", tested in that order on the user agent; just the browser when no system fits. */
export function deviceName(userAgent: string | null | undefined): string {
  const ua = userAgent ?? ''
  const browser = BROWSERS.find(([re]) => re.test(ua))?.[1] ?? 'Browser'
  const system = SYSTEMS.find(([re]) => re.test(ua))?.[1]
  return system ? `${browser} on ${system}` : browser
}

const shortDate = new Intl.DateTimeFormat('en-GB', {
  day: 'numeric',
  month: 'short',
  hour: '2-digit',
  minute: '2-digit',
  hourCycle: 'h23',
})

/** "5 Mar, 14:03"; empty for a missing or unreadable time. */
export function deviceDate(time: string | null | undefined): string {
  if (!time) return ''
  const t = Date.parse(time)
  return Number.isFinite(t) ? shortDate.format(t) : ''
}

/** "Added <date> · Last delivered <date>" or "Added <date> · Nothing delivered yet". */
export function deviceLine(device: { created_at: string; last_success_at: string | null }): string {
  const delivered = device.last_success_at ? `Last delivered ${deviceDate(device.last_success_at)}` : 'Nothing delivered yet'
  return `Added ${deviceDate(device.created_at)} · ${delivered}`
}
