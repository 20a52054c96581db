import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { callService, eventValue } from '@/platform/bridge'
import {
  bytesToBase64,
  emitAppEvent,
  liveUiCheck,
  onAppEvent,
  onUiUpdateReady,
  openSettingsWindow,
  saveFile,
  setPlatformFacts,
  setupDeepLinks,
} from '@/platform/platform'
import { createDesktopUpdater, downloadPercent } from '@/platform/updater'
import { installFakeShell } from './fakeShell'

const flush = () => new Promise((r) => setTimeout(r, 0))

describe('bridge', () => {
  it('rejects calls without a shell', async () => {
    await expect(callService('ServerService', 'Get')).rejects.toThrow('desktop bridge unavailable')
  })

  it('passes arguments and the shell error text', async () => {
    const shell = installFakeShell({
      'ServerService.Set': (address) => {
        throw new Error(`The address ${address} does not answer.`)
      },
    })
    await expect(callService('ServerService', 'Set', 'x.test')).rejects.toThrow('The address x.test does not answer.')
    expect(shell.call).toHaveBeenCalledWith('ServerService', 'Set', 'x.test')
    shell.uninstall()
  })

  it.each([
    ['a value', '/projects/1', '/projects/1'],
    ['a list', ['/projects/1', 'extra'], '/projects/1'],
    ['an object', { a: 1 }, { a: 1 }],
  ])('takes an event value given as %s', (_c, data, value) => {
    expect(eventValue(data)).toEqual(value)
  })
})

describe('platform on desktop', () => {
  let shell: ReturnType<typeof installFakeShell>
  beforeEach(() => {
    shell = installFakeShell()
    setPlatformFacts({ desktop: true, settingsWindow: false, windowId: 'me' })
  })
  afterEach(() => {
    shell.uninstall()
    setPlatformFacts({ desktop: false, settingsWindow: false })
  })

  it('wraps app events with the window id and ignores its own', () => {
    const seen: unknown[] = []
    onAppEvent('navigate', (d) => seen.push(d))
    emitAppEvent('navigate', '/mine')
    expect(shell.emitted).toEqual([['quillbank:app:navigate', { from: 'me', data: '/mine' }]])
    shell.send('quillbank:app:navigate', { from: 'other', data: '/a' })
    shell.send('quillbank:app:navigate', [{ from: 'other', data: '/b' }])
    expect(seen).toEqual(['/a', '/b'])
  })

  it('opens the settings window unless this is it or the shell lacks the method', async () => {
    shell.methods['WindowService.OpenSettings'] = () => undefined
    expect(await openSettingsWindow('/settings/team')).toBe(true)
    expect(shell.call).toHaveBeenCalledWith('WindowService', 'OpenSettings', '/settings/team')
    delete shell.methods['WindowService.OpenSettings']
    expect(await openSettingsWindow('/settings/team')).toBe(false)
    setPlatformFacts({ settingsWindow: true })
    shell.call.mockClear()
    expect(await openSettingsWindow('/settings/team')).toBe(false)
    expect(shell.call).not.toHaveBeenCalled()
  })

  it('saves bytes as Base64 and offers to reveal the saved file', async () => {
    const bytes = new Uint8Array(70_000).map((_, i) => (i * 7) % 256)
    shell.methods['FileService.SaveFile'] = () => '/home/u/report.pdf'
    shell.methods['FileService.RevealInFinder'] = () => undefined
    const saved = await saveFile(new Blob([bytes]), 'report.pdf')
    const [, , name, base64] = shell.call.mock.calls[0]
    expect(name).toBe('report.pdf')
    expect(Buffer.from(base64 as string, 'base64').equals(Buffer.from(bytes))).toBe(true)
    expect(saved?.path).toBe('/home/u/report.pdf')
    await saved!.reveal()
    expect(shell.call).toHaveBeenLastCalledWith('FileService', 'RevealInFinder', '/home/u/report.pdf')
  })

  it('gives nothing when the save dialog was cancelled', async () => {
    shell.methods['FileService.SaveFile'] = () => ''
    expect(await saveFile(new Blob(['x']), 'a.txt')).toBeUndefined()
  })

  it('passes deep links from the event and the pending one', async () => {
    shell.methods['LinkService.TakePending'] = () => '/invite#tok'
    const routes: string[] = []
    setupDeepLinks((r) => routes.push(r))
    await flush()
    shell.send('quillbank:navigate', ['/projects/2'])
    shell.send('quillbank:navigate', 42)
    expect(routes).toEqual(['/invite#tok', '/projects/2'])
  })

  it('forces live UI notes to a list and turns failures into nothing', async () => {
    shell.methods['LiveUIService.Check'] = () => ({ version: '0.20.0', ready: true, notes: 'oops' })
    expect(await liveUiCheck()).toEqual({ version: '0.20.0', ready: true, notes: [] })
    shell.methods['LiveUIService.Check'] = () => {
      throw new Error('manifest: bad version ""')
    }
    expect(await liveUiCheck()).toBeUndefined()
  })

  it('reports a waiting web client with its notes', () => {
    const got: unknown[] = []
    onUiUpdateReady((v, notes) => got.push([v, notes]))
    shell.send('ui:update-ready', [{ version: '0.20.0', notes: [{ version: '0.20.0', notes: ['New board'] }] }])
    shell.send('ui:update-ready', {})
    expect(got).toEqual([
      ['0.20.0', [{ version: '0.20.0', notes: ['New board'] }]],
      ['', []],
    ])
  })

  it('maps the updater events to callbacks', () => {
    const updater = createDesktopUpdater()
    const log: unknown[] = []
    const off = updater.listen({
      available: (r) => log.push(['available', r]),
      progress: (p) => log.push(['progress', p]),
      error: (stage, message) => log.push(['error', stage, message]),
      ready: () => log.push(['ready']),
    })
    shell.send('updater:available', { notes: 'x' })
    shell.send('updater:available', [{ version: '1.2.0' }])
    shell.send('updater:progress', { written: 50, total: 0 })
    shell.send('updater:progress', { written: 333, total: 1000 })
    shell.send('updater:error', { stage: 'download', message: 'disk full' })
    shell.send('updater:ready', null)
    off()
    shell.send('updater:ready', null)
    expect(log).toEqual([
      ['available', { version: '1.2.0', notes: '' }],
      ['progress', 33],
      ['error', 'download', 'disk full'],
      ['ready'],
    ])
  })
})

describe('in a browser', () => {
  it('does nothing and answers empty', async () => {
    setPlatformFacts({ desktop: false })
    expect(await openSettingsWindow('/settings')).toBe(false)
    expect(await liveUiCheck()).toBeUndefined()
    expect(onAppEvent('x', () => {})).toBeTypeOf('function')
    emitAppEvent('x', 1)
  })

  it('downloads through a temporary link', async () => {
    setPlatformFacts({ desktop: false })
    vi.useFakeTimers()
    const create = vi.fn(() => 'blob:x')
    const revoke = vi.fn()
    Object.assign(URL, { createObjectURL: create, revokeObjectURL: revoke })
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(() => {})
    expect(await saveFile(new Blob(['x']), 'a.txt')).toBeUndefined()
    expect(click).toHaveBeenCalled()
    vi.advanceTimersByTime(9_999)
    expect(revoke).not.toHaveBeenCalled()
    vi.advanceTimersByTime(1)
    expect(revoke).toHaveBeenCalledWith('blob:x')
    vi.useRealTimers()
  })
})

describe('helpers', () => {
  it('encodes Base64 across slices', () => {
    const bytes = new Uint8Array(100_001).map((_, i) => i % 251)
    expect(bytesToBase64(bytes)).toBe(Buffer.from(bytes).toString('base64'))
    expect(bytesToBase64(new Uint8Array())).toBe('')
  })

  it.each([
    [{ written: 1, total: 3 }, 33],
    [{ written: 2, total: 3 }, 67],
    [{ written: 5, total: 4 }, 100],
    [{ written: 5 }, undefined],
    [{ written: 5, total: 0 }, undefined],
    [null, undefined],
  ])('download percent of %j', (v, p) => {
    expect(downloadPercent(v)).toBe(p)
  })
})
