// The shell's own application updater, seen from the page.
import { UPDATER_EVENTS, callService, onEvent } from './bridge'

export interface UpdateInfo {
  found: boolean
  version: string
  notes: string
}

export interface UpdateRelease {
  version: string
  notes: string
}

export interface UpdaterCallbacks {
  available?: (release: UpdateRelease) => void
  downloadStarted?: () => void
  progress?: (percent: number) => void
  verifying?: () => void
  installing?: () => void
  ready?: () => void
  error?: (stage: string | undefined, message: string | undefined) => void
}

/** Percent of a download, or nothing when the total is unknown. */
export function downloadPercent(value: unknown): number | undefined {
  const v = (value ?? {}) as { written?: unknown; total?: unknown }
  const written = Number(v.written)
  const total = Number(v.total)
  if (!v.total || !Number.isFinite(total) || total <= 0 || !Number.isFinite(written)) return undefined
  return Math.min(100, Math.round((written / total) * 100))
}

export function createDesktopUpdater() {
  return {
    listen(cb: UpdaterCallbacks): () => void {
      const offs = [
        onEvent(UPDATER_EVENTS.available, (value) => {
          const v = (value ?? {}) as { version?: unknown; notes?: unknown }
          if (typeof v.version !== 'string' || v.version === '') return
          cb.available?.({ version: v.version, notes: typeof v.notes === 'string' ? v.notes : '' })
        }),
        onEvent(UPDATER_EVENTS.downloadStarted, () => cb.downloadStarted?.()),
        onEvent(UPDATER_EVENTS.progress, (value) => {
          const p = downloadPercent(value)
          if (p !== undefined) cb.progress?.(p)
        }),
        onEvent(UPDATER_EVENTS.verifying, () => cb.verifying?.()),
        onEvent(UPDATER_EVENTS.installing, () => cb.installing?.()),
        onEvent(UPDATER_EVENTS.ready, () => cb.ready?.()),
        onEvent(UPDATER_EVENTS.error, (value) => {
          const v = (value ?? {}) as { stage?: unknown; message?: unknown }
          cb.error?.(typeof v.stage === 'string' ? v.stage : undefined, typeof v.message === 'string' ? v.message : undefined)
        }),
      ]
      return () => offs.forEach((off) => off())
    },
    version: () => callService<string>('UpdateService', 'Version'),
    pending: () => callService<UpdateInfo>('UpdateService', 'PendingUpdate'),
    check: () => callService<UpdateInfo>('UpdateService', 'CheckForUpdates'),
    install: () => callService<void>('UpdateService', 'InstallAndRestart'),
  }
}

export type DesktopUpdater = ReturnType<typeof createDesktopUpdater>
