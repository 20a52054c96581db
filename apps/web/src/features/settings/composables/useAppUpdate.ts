// The desktop application's own update, shared by the update banner and the About page.
import { computed, reactive, toRefs } from 'vue'
import { desktopUpdater, liveUiCheck } from '@/platform'
import type { LiveUIRelease } from '@/platform'
import type { DesktopUpdater, UpdateRelease } from '@/platform/updater'

export type UpdatePhase = 'idle' | 'available' | 'downloading' | 'verifying' | 'installing' | 'ready' | 'error'
export type CheckResult = 'found' | 'ui-ready' | 'up-to-date' | 'error'

export interface UiRelease {
  version: string
  notes: LiveUIRelease[]
}

const BUSY: UpdatePhase[] = ['downloading', 'verifying', 'installing', 'ready']

function messageOf(e: unknown, fallback: string): string {
  const m = (e as { message?: unknown } | null)?.message
  return typeof m === 'string' && m.trim() !== '' ? m : fallback
}

export function createAppUpdate(
  updater: DesktopUpdater | undefined,
  checkLiveUi: () => Promise<{ version: string; ready: boolean; notes: LiveUIRelease[] } | undefined>,
) {
  const state = reactive({
    version: '',
    phase: 'idle' as UpdatePhase,
    release: null as UpdateRelease | null,
    uiRelease: null as UiRelease | null,
    progress: null as number | null,
    error: '',
    checking: false,
    checkResult: null as CheckResult | null,
    postponed: null as string | null,
  })
  const busy = computed(() => BUSY.includes(state.phase))
  const dismissed = computed(() => !state.release || state.release.version === state.postponed)

  let started = false
  async function start() {
    if (started || !updater) return
    started = true
    updater.listen({
      available(release) {
        state.release = release
        if (!busy.value) state.phase = 'available'
      },
      downloadStarted() {
        state.progress = null
        state.phase = 'downloading'
      },
      progress(p) {
        state.progress = p
      },
      verifying() {
        state.phase = 'verifying'
      },
      installing() {
        state.phase = 'installing'
      },
      ready() {
        state.phase = 'ready'
      },
      error(stage, message) {
        if (!stage || stage === 'check') return
        state.error = message || 'The update failed.'
        state.phase = 'error'
      },
    })
    try {
      state.version = (await updater.version()) ?? ''
    } catch {
      // the version line stays empty
    }
    try {
      const pending = await updater.pending()
      if (pending?.found && pending.version) {
        state.release = { version: pending.version, notes: pending.notes ?? '' }
        if (!busy.value) state.phase = 'available'
      }
    } catch {
      // nothing pending that we know of
    }
  }

  async function check() {
    if (!updater) return
    state.checking = true
    state.checkResult = null
    state.uiRelease = null
    try {
      const info = await updater.check()
      if (info?.found) {
        state.release = { version: info.version, notes: info.notes ?? '' }
        if (!busy.value) state.phase = 'available'
        state.checkResult = 'found'
      } else {
        const ui = await checkLiveUi()
        if (ui?.ready && ui.version) {
          state.uiRelease = { version: ui.version, notes: ui.notes }
          state.checkResult = 'ui-ready'
        } else state.checkResult = 'up-to-date'
      }
    } catch (e) {
      state.error = messageOf(e, 'Could not check for updates.')
      state.checkResult = 'error'
    } finally {
      state.checking = false
    }
  }

  async function install() {
    if (!updater || !state.release || busy.value) return
    state.error = ''
    state.progress = null
    state.phase = 'downloading'
    try {
      await updater.install()
    } catch (e) {
      state.error = messageOf(e, 'The update failed.')
      state.phase = 'error'
    }
  }

  function later() {
    if (state.release) state.postponed = state.release.version
  }

  return { state, ...toRefs(state), busy, dismissed, start, check, install, later }
}

let shared: ReturnType<typeof createAppUpdate> | undefined

/** One shared instance; the first use subscribes to the updater. Inert in a browser. */
export function useAppUpdate() {
  shared ??= createAppUpdate(desktopUpdater, liveUiCheck)
  void shared.start()
  return shared
}
