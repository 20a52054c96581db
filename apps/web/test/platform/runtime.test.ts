import { describe, expect, it } from 'vitest'
import { COLOR_MODE_KEY, LEGACY_COLOR_MODE_KEY, readStoredMode } from '@/platform/colorMode'
import { apiBase } from '@/platform/config'
import { WINDOW_KEY, detectDesktop, detectSettingsWindow, resolveServerOrigin } from '@/platform/runtime'

describe('run-time facts', () => {
  it.each([
    ['a runtime environment', { hasRuntimeEnv: true, userAgent: 'Mozilla/5.0', protocol: 'http:' }, true],
    ['the user agent marker', { hasRuntimeEnv: false, userAgent: 'Mozilla/5.0 Quillbank/0.19.0', protocol: 'http:' }, true],
    ['the app scheme', { hasRuntimeEnv: false, userAgent: 'Mozilla/5.0', protocol: 'qbapp:' }, true],
    ['none of them', { hasRuntimeEnv: false, userAgent: 'Mozilla/5.0 Chrome', protocol: 'https:' }, false],
  ])('desktop by %s', (_c, input, expected) => {
    expect(detectDesktop(input)).toBe(expected)
  })

  it.each([
    ['the injected origin', 'https://qb.example', 'https://hosted.example', true, 'https://qb.example'],
    ['an injected empty text: no server yet', '', 'https://hosted.example', true, ''],
    ['no global: the default origin', undefined, 'https://hosted.example', true, 'https://hosted.example'],
    ['no global and no default on desktop', undefined, '', true, ''],
    ['no global and no default in a browser', undefined, '', false, 'http://page.example'],
  ])('server origin from %s', (_c, injected, defaultOrigin, desktop, expected) => {
    expect(resolveServerOrigin({ injected, defaultOrigin, desktop, pageOrigin: 'http://page.example' })).toBe(expected)
  })

  it('builds the API base', () => {
    expect(apiBase(false, 'https://x.example')).toBe('/api/v1')
    expect(apiBase(true, 'https://x.example//')).toBe('https://x.example/api/v1')
  })

  it('remembers the settings window across a reload without the query', () => {
    expect(detectSettingsWindow(true, '?window=settings', () => sessionStorage)).toBe(true)
    expect(sessionStorage.getItem(WINDOW_KEY)).toBe('settings')
    expect(detectSettingsWindow(true, '', () => sessionStorage)).toBe(true)
    expect(detectSettingsWindow(false, '?window=settings', () => sessionStorage)).toBe(false)
  })

  it('checks only the query when session storage fails', () => {
    const broken = () => {
      throw new Error('denied')
    }
    expect(detectSettingsWindow(true, '?window=settings', broken)).toBe(true)
    expect(detectSettingsWindow(true, '', broken)).toBe(false)
  })
})

describe('colour mode', () => {
  it.each([
    ['nothing stored', null, null, 'system'],
    ['the current key', 'dark', 'light', 'dark'],
    ['only the legacy key', null, 'light', 'light'],
    ['the legacy "auto"', null, 'auto', 'system'],
    ['nonsense', 'purple', null, 'system'],
  ])('%s', (_c, current, legacy, expected) => {
    if (current) localStorage.setItem(COLOR_MODE_KEY, current)
    if (legacy) localStorage.setItem(LEGACY_COLOR_MODE_KEY, legacy)
    expect(readStoredMode(localStorage)).toBe(expected)
    expect(localStorage.getItem(LEGACY_COLOR_MODE_KEY)).toBeNull()
  })
})
