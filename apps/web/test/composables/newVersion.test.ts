import { afterEach, describe, expect, it, vi } from 'vitest'
import { newVersionDescription, startManifestPoll } from '@/features/frame/composables/useNewVersion'

describe('new-version toast description', () => {
  it.each([
    ['no releases', [], undefined],
    ['not a list', 'x', undefined],
    ['no notes', [{ version: '1', notes: [] }], undefined],
    [
      'notes joined',
      [
        { version: '1', notes: ['Faster boards', 'New palette'] },
        { version: '0', notes: ['Old'] },
      ],
      'Faster boards · New palette',
    ],
    ['exactly 140', [{ version: '1', notes: ['a'.repeat(140)] }], 'a'.repeat(140)],
    ['141 cut to 139 and an ellipsis', [{ version: '1', notes: ['b'.repeat(141)] }], 'b'.repeat(139) + '…'],
    [
      'trailing blanks dropped before the ellipsis',
      [{ version: '1', notes: ['c'.repeat(137) + '   tail'] }],
      'c'.repeat(137) + '…',
    ],
    ['counts characters, not code units', [{ version: '1', notes: ['😀'.repeat(141)] }], '😀'.repeat(139) + '…'],
  ])('%s', (_c, releases, expected) => {
    expect(newVersionDescription(releases)).toBe(expected)
  })
})

describe('manifest poll', () => {
  afterEach(() => {
    vi.useRealTimers()
    vi.restoreAllMocks()
  })

  function setup(versions: (string | Error)[]) {
    vi.useFakeTimers()
    let visibility: DocumentVisibilityState = 'visible'
    vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility)
    const fetchManifest = vi.fn(async () => {
      const v = versions.shift() ?? '0.19.0'
      if (v instanceof Error) throw v
      return { version: v, releases: [{ version: v, notes: ['Note'] }] }
    })
    const found = vi.fn()
    const stop = startManifestPoll({ appVersion: '0.19.0', onNewVersion: found, fetchManifest, interval: 1_000 })
    return {
      fetchManifest,
      found,
      stop,
      hide: () => (visibility = 'hidden'),
      show: () => {
        visibility = 'visible'
        document.dispatchEvent(new Event('visibilitychange'))
      },
    }
  }

  it('polls at start and on the timer, and reports a different version once', async () => {
    const p = setup(['0.19.0', new Error('offline'), '0.20.0', '0.21.0'])
    await vi.advanceTimersByTimeAsync(0)
    expect(p.fetchManifest).toHaveBeenCalledTimes(1)
    await vi.advanceTimersByTimeAsync(2_000)
    expect(p.found).toHaveBeenCalledTimes(1)
    expect(p.found).toHaveBeenCalledWith([{ version: '0.20.0', notes: ['Note'] }])
    await vi.advanceTimersByTimeAsync(5_000)
    window.dispatchEvent(new Event('focus'))
    await vi.advanceTimersByTimeAsync(0)
    expect(p.fetchManifest).toHaveBeenCalledTimes(3)
    expect(p.found).toHaveBeenCalledTimes(1)
  })

  it('does not poll while hidden, and polls when the page shows again or gains focus', async () => {
    const p = setup([])
    await vi.advanceTimersByTimeAsync(0)
    p.hide()
    await vi.advanceTimersByTimeAsync(5_000)
    window.dispatchEvent(new Event('focus'))
    expect(p.fetchManifest).toHaveBeenCalledTimes(1)
    p.show()
    await vi.advanceTimersByTimeAsync(0)
    expect(p.fetchManifest).toHaveBeenCalledTimes(2)
    window.dispatchEvent(new Event('focus'))
    await vi.advanceTimersByTimeAsync(0)
    expect(p.fetchManifest).toHaveBeenCalledTimes(3)
    p.stop()
  })

  it('skips a poll while one is running', async () => {
    vi.useFakeTimers()
    let finish = () => {}
    const fetchManifest = vi.fn(() => new Promise((r) => (finish = () => r({ version: '0.19.0' }))))
    const stop = startManifestPoll({ appVersion: '0.19.0', onNewVersion: vi.fn(), fetchManifest, interval: 1_000 })
    await vi.advanceTimersByTimeAsync(3_000)
    window.dispatchEvent(new Event('focus'))
    expect(fetchManifest).toHaveBeenCalledTimes(1)
    finish()
    await vi.advanceTimersByTimeAsync(1_000)
    expect(fetchManifest).toHaveBeenCalledTimes(2)
    stop()
  })

  it('ignores an empty version and treats odd releases as none', async () => {
    vi.useFakeTimers()
    const answers = [{ version: '' }, { version: '1.0.0', releases: 'x' }]
    const found = vi.fn()
    const stop = startManifestPoll({
      appVersion: '0.19.0',
      onNewVersion: found,
      fetchManifest: async () => answers.shift(),
      interval: 1_000,
    })
    await vi.advanceTimersByTimeAsync(1_000)
    expect(found).toHaveBeenCalledWith([])
    stop()
  })
})
