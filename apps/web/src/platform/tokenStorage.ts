// Where the sign-in tokens live. "Remember me" tokens go to the system keychain on desktop (local storage in a
// browser, or when the keychain cannot be reached); session tokens always live in session storage.
import { nextTick, ref, watch, type Ref } from 'vue'
import { callService } from './bridge'
import { isDesktop } from './runtime'
import { removeKey, readJson, storageRef, writeJson } from './storage'

export type PersistentSlot = 'access_token' | 'refresh_token'
export type SessionSlot = 'session_access_token' | 'session_refresh_token'
export type TokenRecord = Partial<Record<PersistentSlot, string | null>>

export const LOAD_TIMEOUT_MS = 5_000
export const KEYCHAIN_WARNING = 'Could not save the sign-in to the system keychain; using local storage'

export interface SecureTokenStorage {
  load(): Promise<TokenRecord | undefined>
  save(tokens: TokenRecord): Promise<void>
}

export function createSecureTokenStorage(timeoutMs = LOAD_TIMEOUT_MS): SecureTokenStorage {
  return {
    async load() {
      let timer: ReturnType<typeof setTimeout> | undefined
      const timeout = new Promise<undefined>((resolve) => {
        timer = setTimeout(() => resolve(undefined), timeoutMs)
      })
      try {
        const text = await Promise.race([callService<string>('TokenService', 'Load'), timeout])
        if (text === undefined || text === null) return undefined
        if (typeof text !== 'string') return undefined
        if (text.trim() === '') return {}
        const parsed = JSON.parse(text) as unknown
        return parsed && typeof parsed === 'object' ? (parsed as TokenRecord) : undefined
      } catch {
        return undefined
      } finally {
        clearTimeout(timer)
      }
    },
    async save(tokens) {
      const values = Object.values(tokens)
      if (values.every((v) => v === null || v === undefined)) await callService('TokenService', 'Clear')
      else await callService('TokenService', 'Save', JSON.stringify(tokens))
    },
  }
}

const SLOTS: PersistentSlot[] = ['access_token', 'refresh_token']
const localKey = (slot: string) => `qx:${slot}`

export function createTokenStorage(secure: SecureTokenStorage | undefined) {
  let keychain: Record<PersistentSlot, Ref<string | null>> | null = null
  let chain: Promise<void> = Promise.resolve()
  let warned = false
  const local: Partial<Record<PersistentSlot, Ref<string | null>>> = {}

  function writeLocal(a: string | null, r: string | null) {
    writeJson('local', localKey('access_token'), a)
    writeJson('local', localKey('refresh_token'), r)
  }

  /** Loads the keychain record; without an answer the tokens stay in local storage. */
  async function init(): Promise<void> {
    if (!secure || keychain) return
    const stored = await secure.load()
    if (stored === undefined) return
    let chosen: TokenRecord = stored
    const la = readJson<string>('local', localKey('access_token'))
    const lr = readJson<string>('local', localKey('refresh_token'))
    if (la !== null || lr !== null) {
      // Tokens left in local storage (an older build, or a failed keychain save) win.
      chosen = { access_token: la, refresh_token: lr }
      try {
        await secure.save(chosen)
      } catch {
        return
      }
      removeKey('local', localKey('access_token'))
      removeKey('local', localKey('refresh_token'))
    }
    const pick = (v: unknown) => (typeof v === 'string' && v !== '' ? v : null)
    const slots = {
      access_token: ref<string | null>(pick(chosen.access_token)),
      refresh_token: ref<string | null>(pick(chosen.refresh_token)),
    }
    keychain = slots
    watch(
      [slots.access_token, slots.refresh_token],
      ([a, r]) => {
        chain = chain.then(() =>
          secure.save({ access_token: a, refresh_token: r }).catch(() => {
            writeLocal(a, r)
            if (!warned) {
              warned = true
              console.warn(KEYCHAIN_WARNING)
            }
          }),
        )
      },
      { flush: 'post' },
    )
  }

  function persistentSlot(slot: PersistentSlot): Ref<string | null> {
    if (keychain) return keychain[slot]
    return (local[slot] ??= storageRef('local', localKey(slot)))
  }

  /** Waits until the last queued keychain save has finished. */
  async function flush(): Promise<void> {
    await nextTick()
    await chain
  }

  return { init, persistentSlot, flush, usesKeychain: () => keychain !== null, slots: SLOTS }
}

export const secureTokenStorage: SecureTokenStorage | undefined = isDesktop ? createSecureTokenStorage() : undefined

const tokens = createTokenStorage(secureTokenStorage)

export const initTokenStorage = tokens.init
export const persistentSlot = tokens.persistentSlot
export const flushSecureStorage = tokens.flush

const session: Partial<Record<SessionSlot, Ref<string | null>>> = {}
export function sessionSlot(slot: SessionSlot): Ref<string | null> {
  return (session[slot] ??= storageRef('session', localKey(slot)))
}
