// The one road from the page to the desktop shell. Every operation is harmless in a plain browser.
import { FRAMEWORK, callService, emitEvent, onEvent } from './bridge'
import { isDesktop, isMacDesktop, isSettingsWindow, windowId } from './runtime'

export interface LiveUIRelease {
  version: string
  notes: string[]
}

export interface LiveUIStatus {
  uiVersion: string
  source: 'live' | 'embedded'
  shellVersion: string
  desktopApi: number
}

export interface LiveUICheck {
  version: string
  ready: boolean
  notes: LiveUIRelease[]
}

export interface SavedFile {
  path: string
  reveal: () => Promise<void>
}

export interface PlatformFacts {
  desktop: boolean
  mac: boolean
  settingsWindow: boolean
  windowId: string
}

const SLICE = 32_768

/** Base64 of the bytes, built in slices so large files do not overflow the argument list. */
export function bytesToBase64(bytes: Uint8Array): string {
  let binary = ''
  for (let i = 0; i < bytes.length; i += SLICE) {
    binary += String.fromCharCode(...bytes.subarray(i, i + SLICE))
  }
  return btoa(binary)
}

function isWebAddress(url: unknown): url is string {
  return typeof url === 'string' && /^https?:\/\//i.test(url)
}

function asReleases(value: unknown): LiveUIRelease[] {
  return Array.isArray(value) ? (value as LiveUIRelease[]) : []
}

let facts: PlatformFacts = { desktop: isDesktop, mac: isMacDesktop, settingsWindow: isSettingsWindow, windowId }

/** Tests pretend to run elsewhere. */
export function setPlatformFacts(next: Partial<PlatformFacts>) {
  facts = { ...facts, ...next }
}

export async function openExternal(url: string): Promise<void> {
  if (!facts.desktop) {
    window.open(url, '_blank', 'noopener,noreferrer')
    return
  }
  try {
    await callService(FRAMEWORK.browser.service, FRAMEWORK.browser.open, url)
  } catch (e) {
    console.warn('open external link', e)
  }
}

let intercepting = false
export function interceptExternalLinks(): void {
  if (!facts.desktop || intercepting) return
  intercepting = true
  document.addEventListener(
    'click',
    (event) => {
      if (event.defaultPrevented) return
      const link = (event.target as Element | null)?.closest?.('a')
      if (!link || link.getAttribute('target') !== '_blank') return
      const href = link.href
      if (!isWebAddress(href)) return
      event.preventDefault()
      void openExternal(href)
    },
    true,
  )
  window.open = ((url?: string | URL) => {
    const text = url === undefined ? '' : String(url)
    if (isWebAddress(text)) void openExternal(text)
    return null
  }) as typeof window.open
}

export async function setTrafficLightsVisible(on: boolean): Promise<void> {
  if (!facts.mac) return
  try {
    await callService('WindowService', 'SetTrafficLightsVisible', on)
  } catch (e) {
    console.warn('traffic lights', e)
  }
}

export async function openSettingsWindow(path: string): Promise<boolean> {
  if (!facts.desktop || facts.settingsWindow) return false
  try {
    await callService('WindowService', 'OpenSettings', path)
    return true
  } catch {
    return false
  }
}

export async function closeWindow(): Promise<void> {
  if (!facts.desktop) return
  try {
    await callService(FRAMEWORK.window.service, FRAMEWORK.window.close)
  } catch {
    // nothing to do when the window cannot be closed
  }
}

export async function focusMain(): Promise<void> {
  if (!facts.desktop) return
  try {
    await callService('WindowService', 'FocusMain')
  } catch {
    // focusing is a comfort
  }
}

export function emitAppEvent(name: string, data?: unknown): void {
  if (!facts.desktop) return
  emitEvent(`quillbank:app:${name}`, { from: facts.windowId, data })
}

export function onAppEvent(name: string, handler: (data: unknown) => void): () => void {
  if (!facts.desktop) return () => {}
  return onEvent(`quillbank:app:${name}`, (value) => {
    const message = value as { from?: unknown; data?: unknown } | null
    if (message && typeof message === 'object' && message.from === facts.windowId) return
    handler(message && typeof message === 'object' ? message.data : undefined)
  })
}

export async function saveFile(blob: Blob, name: string): Promise<SavedFile | undefined> {
  if (!facts.desktop) {
    const url = URL.createObjectURL(blob)
    const a = document.createElement('a')
    a.href = url
    a.download = name
    a.rel = 'noopener'
    a.style.display = 'none'
    document.body.appendChild(a)
    a.click()
    a.remove()
    setTimeout(() => URL.revokeObjectURL(url), 10_000)
    return undefined
  }
  const base64 = bytesToBase64(new Uint8Array(await blob.arrayBuffer()))
  const path = await callService<string>('FileService', 'SaveFile', name, base64)
  if (typeof path !== 'string' || path === '') return undefined
  return {
    path,
    reveal: async () => {
      await callService('FileService', 'RevealInFinder', path)
    },
  }
}

export function setupDeepLinks(handler: (route: string) => void): () => void {
  if (!facts.desktop) return () => {}
  const off = onEvent('quillbank:navigate', (value) => {
    if (typeof value === 'string') handler(value)
  })
  callService<string>('LinkService', 'TakePending').then(
    (route) => {
      if (typeof route === 'string' && route !== '') handler(route)
    },
    () => {},
  )
  return off
}

export async function liveUiReady(version: string): Promise<void> {
  if (!facts.desktop) return
  try {
    await callService('LiveUIService', 'Ready', version)
  } catch {
    // the shell rolls back on its own when it never hears from us
  }
}

export async function liveUiStatus(): Promise<LiveUIStatus | undefined> {
  if (!facts.desktop) return undefined
  try {
    return await callService<LiveUIStatus>('LiveUIService', 'Status')
  } catch {
    return undefined
  }
}

export async function liveUiCheck(): Promise<LiveUICheck | undefined> {
  if (!facts.desktop) return undefined
  try {
    const r = await callService<Partial<LiveUICheck> | null>('LiveUIService', 'Check')
    if (!r || typeof r !== 'object') return undefined
    return { version: typeof r.version === 'string' ? r.version : '', ready: r.ready === true, notes: asReleases(r.notes) }
  } catch {
    return undefined
  }
}

export function onUiUpdateReady(handler: (version: string, notes: LiveUIRelease[]) => void): () => void {
  if (!facts.desktop) return () => {}
  return onEvent('ui:update-ready', (value) => {
    const v = (value ?? {}) as { version?: unknown; notes?: unknown }
    handler(typeof v.version === 'string' ? v.version : '', asReleases(v.notes))
  })
}

/** The shell's "Settings…" menu item. */
export function onOpenSettings(handler: () => void): () => void {
  if (!facts.desktop) return () => {}
  return onEvent('quillbank:open-settings', () => handler())
}
