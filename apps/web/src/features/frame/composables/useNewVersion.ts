// Telling the user that a newer web client is waiting: the toast, and the browser's manifest poll.
import type { LiveUIRelease } from '@/platform'
import { toasterMounted } from '@/shared/ui/toaster'

export const NEW_VERSION_TITLE = 'A new version of Quillbank is ready'
export const MANIFEST_POLL_MS = 300_000
const DESCRIPTION_LIMIT = 140

/** The first release's notes on one line, cut to 140 characters. */
export function newVersionDescription(releases: unknown): string | undefined {
  const first = Array.isArray(releases) ? (releases[0] as Partial<LiveUIRelease> | undefined) : undefined
  const notes = Array.isArray(first?.notes) ? first.notes.filter((n): n is string => typeof n === 'string' && n !== '') : []
  if (notes.length === 0) return undefined
  const text = notes.join(' · ')
  const chars = Array.from(text)
  if (chars.length <= DESCRIPTION_LIMIT) return text
  return (
    chars
      .slice(0, DESCRIPTION_LIMIT - 1)
      .join('')
      .trimEnd() + '…'
  )
}

export async function showNewVersionToast(releases: unknown, reload: () => void = () => window.location.reload()) {
  const [{ toast }] = await Promise.all([import('vue-sonner'), toasterMounted])
  toast(NEW_VERSION_TITLE, {
    id: 'new-version',
    description: newVersionDescription(releases),
    duration: Number.POSITIVE_INFINITY,
    action: { label: 'Reload', onClick: () => reload() },
  })
}

export interface ManifestPollOptions {
  appVersion: string
  onNewVersion: (releases: LiveUIRelease[]) => void
  fetchManifest?: () => Promise<unknown>
  interval?: number
}

async function fetchOwnManifest(): Promise<unknown> {
  const res = await fetch('/ui-manifest.json', { cache: 'no-store' })
  if (!res.ok) throw new Error(`manifest: ${res.status}`)
  return res.json()
}

/** Browser only: watches the served manifest until its version differs from ours. Returns a stop function. */
export function startManifestPoll(o: ManifestPollOptions): () => void {
  const load = o.fetchManifest ?? fetchOwnManifest
  let running = false
  let found = false
  let stopped = false
  const hidden = () => document.visibilityState === 'hidden'

  async function poll() {
    if (running || found || stopped || hidden()) return
    running = true
    try {
      const m = (await load()) as { version?: unknown; releases?: unknown } | null
      const version = m?.version
      if (!stopped && typeof version === 'string' && version !== '' && version !== o.appVersion) {
        found = true
        stop()
        o.onNewVersion(Array.isArray(m?.releases) ? (m.releases as LiveUIRelease[]) : [])
      }
    } catch {
      // the next poll tries again
    } finally {
      running = false
    }
  }

  const onVisible = () => {
    if (!hidden()) void poll()
  }
  const onFocus = () => void poll()
  const timer = setInterval(() => void poll(), o.interval ?? MANIFEST_POLL_MS)
  document.addEventListener('visibilitychange', onVisible)
  window.addEventListener('focus', onFocus)

  function stop() {
    stopped = true
    clearInterval(timer)
    document.removeEventListener('visibilitychange', onVisible)
    window.removeEventListener('focus', onFocus)
  }

  void poll()
  return stop
}
