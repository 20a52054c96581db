// Where to go after signing in: only a path inside this app.

/**
 * The `redirect` query when it is a non-empty path beginning with "/" and not with "//"; else "/".
 * "/\" is refused too: browsers read a backslash there as a second slash, which leaves the site.
 */
export function safeRedirect(value: unknown): string {
  if (typeof value !== 'string' || value === '') return '/'
  if (!value.startsWith('/') || value.startsWith('//') || value.startsWith('/\\')) return '/'
  return value
}
