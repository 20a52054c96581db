// Addresses that come from the server: only web addresses become links or are opened; anything else
// (javascript:, data:, another scheme, a scheme-relative "//host") is shown as text.

/** The address when it is http(s), else null. */
export function webAddress(value: unknown): string | null {
  if (typeof value !== 'string') return null
  const v = value.trim()
  return /^https?:\/\/[^/]/i.test(v) ? v : null
}

/** A path of this app ("/projects/1"), never another site's "//host/…". */
export function appPath(value: unknown): string | null {
  if (typeof value !== 'string') return null
  const v = value.trim()
  return v.startsWith('/') && !v.startsWith('//') ? v : null
}
