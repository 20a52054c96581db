// Which version the About page names: the shell's build number only when it is a build of this very web client.
const BUILD = /^(.+)\+([1-9][0-9]*)$/

export function shownVersion(appVersion: string, shellVersion: string, desktop: boolean): string {
  if (!desktop) return appVersion
  const m = BUILD.exec(shellVersion)
  return m && m[1] === appVersion ? shellVersion : appVersion
}

/** The shell version: the updater's, or the live UI status's while the updater has none. */
export function shellVersionOf(updaterVersion: string | null | undefined, statusVersion: string | null | undefined): string {
  return updaterVersion || statusVersion || ''
}

/** Both versions, worded as the shell's own About dialog words them, so the two places read alike. */
export function buildLine(status: { shellVersion: string; uiVersion: string; source: string }): string {
  return `Shell ${status.shellVersion} · Web client ${status.uiVersion} (${status.source})`
}

/** The server's host as the API address names it, read against the page's own origin. */
export function serverHost(baseUrl: string, pageOrigin: string): string {
  try {
    return new URL(baseUrl, pageOrigin).host || '—'
  } catch {
    return '—'
  }
}
