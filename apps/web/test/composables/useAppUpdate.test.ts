import { describe, expect, it, vi } from 'vitest'
import { createAppUpdate } from '@/features/settings/composables/useAppUpdate'
import type { DesktopUpdater, UpdaterCallbacks } from '@/platform/updater'

function fakeUpdater(over: Partial<DesktopUpdater> = {}) {
  let cb: UpdaterCallbacks = {}
  const updater: DesktopUpdater = {
    listen: vi.fn((c: UpdaterCallbacks) => {
      cb = c
      return () => {}
    }),
    version: async () => '1.4.0',
    pending: async () => ({ found: false, version: '', notes: '' }),
    check: async () => ({ found: false, version: '', notes: '' }),
    install: async () => {},
    ...over,
  }
  return { updater, events: () => cb }
}

describe('application update state', () => {
  it('subscribes once, reads the version and a pending update', async () => {
    const { updater } = fakeUpdater({ pending: async () => ({ found: true, version: '1.5.0', notes: 'Fixes' }) })
    const u = createAppUpdate(updater, async () => undefined)
    await u.start()
    await u.start()
    expect(updater.listen).toHaveBeenCalledTimes(1)
    expect(u.state.version).toBe('1.4.0')
    expect(u.state.release).toEqual({ version: '1.5.0', notes: 'Fixes' })
    expect(u.state.phase).toBe('available')
    expect(u.dismissed.value).toBe(false)
    u.later()
    expect(u.dismissed.value).toBe(true)
  })

  it('follows the updater through download, verification and install; a new release does not interrupt', async () => {
    const { updater, events } = fakeUpdater()
    const u = createAppUpdate(updater, async () => undefined)
    await u.start()
    const e = events()
    e.available!({ version: '2.0.0', notes: '' })
    e.downloadStarted!()
    e.progress!(40)
    expect([u.state.phase, u.state.progress, u.busy.value]).toEqual(['downloading', 40, true])
    e.available!({ version: '2.0.1', notes: '' })
    expect(u.state.phase).toBe('downloading')
    e.verifying!()
    e.installing!()
    e.ready!()
    expect(u.state.phase).toBe('ready')
    e.error!('check', 'feed down')
    expect(u.state.phase).toBe('ready')
    e.error!('download', undefined)
    expect([u.state.phase, u.state.error]).toEqual(['error', 'The update failed.'])
  })

  it.each([
    ['a shell update', { found: true, version: '2.0.0', notes: 'n' }, undefined, 'found'],
    ['a waiting web client', { found: false, version: '', notes: '' }, { version: '0.20.0', ready: true, notes: [] }, 'ui-ready'],
    ['nothing', { found: false, version: '', notes: '' }, { version: '', ready: false, notes: [] }, 'up-to-date'],
  ])('check finds %s', async (_c, info, ui, result) => {
    const { updater } = fakeUpdater({ check: async () => info })
    const u = createAppUpdate(updater, async () => ui)
    await u.check()
    expect(u.state.checkResult).toBe(result)
    expect(u.state.checking).toBe(false)
    if (result === 'ui-ready') expect(u.state.uiRelease?.version).toBe('0.20.0')
  })

  it('reports a failed check and a failed install', async () => {
    const { updater } = fakeUpdater({
      check: async () => {
        throw new Error('')
      },
      install: async () => {
        throw new Error('Signature mismatch')
      },
    })
    const u = createAppUpdate(updater, async () => undefined)
    await u.check()
    expect([u.state.checkResult, u.state.error]).toEqual(['error', 'Could not check for updates.'])
    await u.install()
    expect(u.state.phase).toBe('idle') // nothing to install yet
    u.state.release = { version: '2.0.0', notes: '' }
    await u.install()
    expect([u.state.phase, u.state.error]).toEqual(['error', 'Signature mismatch'])
  })
})
