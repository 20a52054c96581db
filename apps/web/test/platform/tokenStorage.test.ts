import { afterEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import {
  KEYCHAIN_WARNING,
  createSecureTokenStorage,
  createTokenStorage,
  type SecureTokenStorage,
  type TokenRecord,
} from '@/platform/tokenStorage'
import { installFakeShell } from './fakeShell'

function fakeKeychain(stored: TokenRecord | undefined, opts: { failSaves?: boolean } = {}) {
  const saves: TokenRecord[] = []
  let gate: Promise<void> | null = null
  const k: SecureTokenStorage & { saves: TokenRecord[]; slowNext(): () => void } = {
    saves,
    load: async () => stored,
    save: async (t) => {
      if (gate) {
        const g = gate
        gate = null
        await g
      }
      if (opts.failSaves) throw new Error('keychain locked')
      saves.push({ ...t })
    },
    /** The next save waits until the returned function is called. */
    slowNext() {
      let open = () => {}
      gate = new Promise<void>((r) => (open = r))
      return () => open()
    },
  }
  return k
}

const local = (k: string) => JSON.parse(localStorage.getItem(k) ?? 'null')

describe('token storage', () => {
  afterEach(() => vi.restoreAllMocks())

  it('stays in local storage when the keychain does not answer', async () => {
    const s = createTokenStorage(fakeKeychain(undefined))
    await s.init()
    expect(s.usesKeychain()).toBe(false)
    s.persistentSlot('access_token').value = 'a1'
    expect(local('qx:access_token')).toBe('a1')
  })

  it('moves tokens of an older build from local storage into the keychain', async () => {
    localStorage.setItem('qx:access_token', JSON.stringify('old-a'))
    localStorage.setItem('qx:refresh_token', JSON.stringify('old-r'))
    const keychain = fakeKeychain({ access_token: 'k-a', refresh_token: 'k-r' })
    const s = createTokenStorage(keychain)
    await s.init()
    expect(keychain.saves).toEqual([{ access_token: 'old-a', refresh_token: 'old-r' }])
    expect(localStorage.getItem('qx:access_token')).toBeNull()
    expect(localStorage.getItem('qx:refresh_token')).toBeNull()
    expect(s.persistentSlot('access_token').value).toBe('old-a')
    expect(s.persistentSlot('refresh_token').value).toBe('old-r')
  })

  it('keeps local storage when moving the tokens fails', async () => {
    localStorage.setItem('qx:refresh_token', JSON.stringify('old-r'))
    const s = createTokenStorage(fakeKeychain({}, { failSaves: true }))
    await s.init()
    expect(s.usesKeychain()).toBe(false)
    expect(s.persistentSlot('refresh_token').value).toBe('old-r')
  })

  it('saves every change in order, and flush waits for the last save', async () => {
    const keychain = fakeKeychain({ access_token: 'a0', refresh_token: 'r0' })
    const s = createTokenStorage(keychain)
    await s.init()
    expect(s.persistentSlot('access_token').value).toBe('a0')
    const letGo = keychain.slowNext()
    s.persistentSlot('access_token').value = 'a1'
    await nextTick()
    s.persistentSlot('access_token').value = null
    s.persistentSlot('refresh_token').value = null
    const flushed = s.flush()
    let done = false
    void flushed.then(() => (done = true))
    await new Promise((r) => setTimeout(r, 5))
    expect(done).toBe(false)
    letGo()
    await flushed
    expect(keychain.saves).toEqual([
      { access_token: 'a1', refresh_token: 'r0' },
      { access_token: null, refresh_token: null },
    ])
    expect(localStorage.length).toBe(0)
  })

  it('falls back to local storage when a save fails, warning once', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const s = createTokenStorage(fakeKeychain({}, { failSaves: true }))
    await s.init()
    expect(s.usesKeychain()).toBe(true)
    s.persistentSlot('access_token').value = 'a1'
    await s.flush()
    s.persistentSlot('refresh_token').value = 'r1'
    await s.flush()
    expect(local('qx:access_token')).toBe('a1')
    expect(local('qx:refresh_token')).toBe('r1')
    expect(warn.mock.calls.filter((c) => c[0] === KEYCHAIN_WARNING)).toHaveLength(1)
  })
})

describe('secure token storage through the shell', () => {
  it.each([
    ['a record', () => '{"access_token":"a","refresh_token":"r"}', { access_token: 'a', refresh_token: 'r' }],
    ['an empty text', () => '', {}],
    ['a failure', () => Promise.reject(new Error('no keychain')), undefined],
    ['broken JSON', () => '{', undefined],
  ])('load answers %s', async (_c, answer, expected) => {
    const shell = installFakeShell({ 'TokenService.Load': answer })
    expect(await createSecureTokenStorage().load()).toEqual(expected)
    shell.uninstall()
  })

  it('gives up loading after the time-out', async () => {
    vi.useFakeTimers()
    const shell = installFakeShell({ 'TokenService.Load': () => new Promise(() => {}) })
    const loading = createSecureTokenStorage(5_000).load()
    vi.advanceTimersByTime(5_000)
    expect(await loading).toBeUndefined()
    shell.uninstall()
    vi.useRealTimers()
  })

  it('clears the item when every value is null', async () => {
    const shell = installFakeShell({ 'TokenService.Clear': () => undefined, 'TokenService.Save': () => undefined })
    const s = createSecureTokenStorage()
    await s.save({ access_token: null, refresh_token: null })
    await s.save({ access_token: 'a', refresh_token: null })
    expect(shell.call.mock.calls).toEqual([
      ['TokenService', 'Clear'],
      ['TokenService', 'Save', '{"access_token":"a","refresh_token":null}'],
    ])
    shell.uninstall()
  })
})
