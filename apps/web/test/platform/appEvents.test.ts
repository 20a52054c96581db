import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { setPlatformFacts } from '@/platform/platform'
import { installFakeShell } from './fakeShell'

const facts = vi.hoisted(() => ({ settingsWindow: false }))
vi.mock('@/platform', async (importOriginal) => {
  const real = await importOriginal<typeof import('@/platform')>()
  return {
    ...real,
    isDesktop: true,
    get isSettingsWindow() {
      return facts.settingsWindow
    },
  }
})
vi.mock('@/shared/navigate', () => ({ navigateTo: vi.fn(async () => {}), reloadPage: vi.fn(), setAppRouter: vi.fn() }))
vi.mock('@/shared/composables/useKeyedQuery', () => ({ refreshAll: vi.fn(async () => {}) }))

const { wireAppEvents, DATA_CHANGED_DELAY_MS } = await import('@/app/appEvents')
const { switchServer } = await import('@/app/switchServer')
const { refreshAll } = await import('@/shared/composables/useKeyedQuery')
const { navigateTo, reloadPage } = await import('@/shared/navigate')
const { useAuthStore } = await import('@/features/session/auth')
const { useCompanyStore } = await import('@/features/session/company')

const fromOther = (data?: unknown) => [{ from: 'other-window', data }]

describe('app events', () => {
  let shell: ReturnType<typeof installFakeShell>
  let router: { push: ReturnType<typeof vi.fn> }
  let off: () => void

  beforeEach(() => {
    setActivePinia(createPinia())
    shell = installFakeShell({ 'Window.Close': () => undefined, 'WindowService.OpenSettings': () => undefined })
    setPlatformFacts({ desktop: true, windowId: 'this-window' })
    router = { push: vi.fn(async () => {}) }
    vi.useFakeTimers()
  })
  afterEach(() => {
    off?.()
    shell.uninstall()
    setPlatformFacts({ desktop: false, settingsWindow: false })
    facts.settingsWindow = false
    vi.useRealTimers()
    vi.clearAllMocks()
  })

  it('main window: reloads user, companies and queries once, 300 ms after the last change', async () => {
    off = wireAppEvents(router as never)
    const auth = useAuthStore()
    const company = useCompanyStore()
    const order: string[] = []
    let activeAfterLoad = 'c1'
    vi.spyOn(auth, 'fetchUser').mockImplementation(async () => {
      order.push('user')
      return { id: 'u1' } as never
    })
    vi.spyOn(company, 'load').mockImplementation(async () => {
      order.push('companies')
      company.activeId = activeAfterLoad
      return false
    })
    vi.mocked(refreshAll).mockImplementation(async () => void order.push('queries'))
    company.activeId = 'c1'

    shell.send('quillbank:app:data-changed', fromOther({ path: '/projects' }))
    await vi.advanceTimersByTimeAsync(DATA_CHANGED_DELAY_MS - 50)
    shell.send('quillbank:app:data-changed', fromOther())
    await vi.advanceTimersByTimeAsync(DATA_CHANGED_DELAY_MS - 1)
    expect(order).toEqual([])
    await vi.advanceTimersByTimeAsync(1)
    expect(order).toEqual(['user', 'companies', 'queries'])

    // The active company changed meanwhile: the user is read again for its permissions.
    order.length = 0
    activeAfterLoad = 'c2'
    shell.send('quillbank:app:data-changed', fromOther())
    await vi.advanceTimersByTimeAsync(DATA_CHANGED_DELAY_MS)
    expect(order).toEqual(['user', 'companies', 'user', 'queries'])
  })

  it('main window: follows navigation, signs out locally, opens the settings from the menu', async () => {
    off = wireAppEvents(router as never)
    const auth = useAuthStore()
    const logout = vi.spyOn(auth, 'logout').mockResolvedValue()
    shell.send('quillbank:app:navigate', fromOther('/projects/7'))
    shell.send('quillbank:app:navigate', { from: 'this-window', data: '/mine' })
    expect(router.push).toHaveBeenCalledTimes(1)
    expect(router.push).toHaveBeenCalledWith('/projects/7')
    shell.send('quillbank:app:signed-out', fromOther())
    expect(logout).toHaveBeenCalledWith(true)

    shell.send('quillbank:open-settings', null)
    await vi.advanceTimersByTimeAsync(0)
    expect(navigateTo).toHaveBeenCalledWith('/settings')
    auth.refresh_token = 'remembered'
    shell.send('quillbank:open-settings', [null])
    await vi.advanceTimersByTimeAsync(0)
    expect(shell.call).toHaveBeenCalledWith('WindowService', 'OpenSettings', '/settings/profile')
    expect(navigateTo).toHaveBeenCalledTimes(1)
  })

  it('settings window: closes on sign-out, reloads on a company switch, ignores the rest', async () => {
    facts.settingsWindow = true
    off = wireAppEvents(router as never)
    shell.send('quillbank:app:navigate', fromOther('/projects/7'))
    shell.send('quillbank:app:data-changed', fromOther())
    await vi.advanceTimersByTimeAsync(DATA_CHANGED_DELAY_MS)
    expect(router.push).not.toHaveBeenCalled()
    expect(refreshAll).not.toHaveBeenCalled()
    shell.send('quillbank:app:company-switched', fromOther({ id: 'c2' }))
    expect(reloadPage).toHaveBeenCalledTimes(1)
    shell.send('quillbank:app:signed-out', fromOther())
    await vi.advanceTimersByTimeAsync(0)
    expect(shell.call).toHaveBeenCalledWith('Window', 'Close')
  })

  it('a server switch in the main window closes the settings window, which held the old session', async () => {
    const assign = vi.fn()
    vi.stubGlobal('location', { href: 'app://main/#/connect', assign })
    shell.methods['ServerService.Set'] = () => undefined
    shell.methods['TokenService.Clear'] = () => undefined
    const auth = useAuthStore()
    const clear = vi.spyOn(auth, 'clearTokens')

    // A refused address changes nothing anywhere.
    shell.methods['ServerService.Set'] = () => {
      throw new Error('That address does not answer.')
    }
    await expect(switchServer('http://nothing.test')).rejects.toThrow('That address does not answer.')
    expect(shell.emitted).toEqual([])
    expect(clear).not.toHaveBeenCalled()

    shell.methods['ServerService.Set'] = () => undefined
    await switchServer('https://other.test')
    expect(clear).toHaveBeenCalled()
    expect(assign).toHaveBeenCalledWith('app://main/')
    expect(shell.emitted).toEqual([['quillbank:app:signed-out', { from: 'this-window', data: undefined }]])

    // What the main window sent, as the settings window receives it.
    facts.settingsWindow = true
    off = wireAppEvents(router as never)
    for (const [event, data] of shell.emitted) shell.send(event, [data])
    expect(shell.call).not.toHaveBeenCalledWith('Window', 'Close')
    setPlatformFacts({ windowId: 'settings-window' })
    for (const [event, data] of shell.emitted) shell.send(event, [data])
    await vi.advanceTimersByTimeAsync(0)
    expect(shell.call).toHaveBeenCalledWith('Window', 'Close')
    vi.unstubAllGlobals()
  })
})
