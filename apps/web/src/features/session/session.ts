// Who is signed in: the tokens ("Remember me" ones in the keychain, the others for this tab) and the user.
import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { api } from '@/api'
import { isTransient } from '@/api/client'
import type { ChangePasswordBody, UpdateUserBody, User } from '@quillbank/contract'
import { persistentSlot, sessionSlot } from '@/platform/tokenStorage'

export const useSessionStore = defineStore('session', () => {
  const user = ref<User | null>(null)

  const access_token = persistentSlot('access_token')
  const refresh_token = persistentSlot('refresh_token')
  const session_access_token = sessionSlot('session_access_token')
  const session_refresh_token = sessionSlot('session_refresh_token')

  const accessToken = computed(() => access_token.value)
  const refreshToken = computed(() => refresh_token.value)
  const effectiveAccessToken = computed(() => access_token.value || session_access_token.value || null)
  const effectiveRefreshToken = computed(() => refresh_token.value || session_refresh_token.value || null)
  const hasTokens = computed(() => !!(effectiveAccessToken.value || effectiveRefreshToken.value))
  const persistentSession = computed(() => !!refresh_token.value)
  const isAuthenticated = computed(() => !!user.value && !!effectiveAccessToken.value)

  function clearTokens() {
    access_token.value = null
    refresh_token.value = null
    session_access_token.value = null
    session_refresh_token.value = null
  }

  /** Keeps a fresh sign-in's tokens where "Remember me" says. */
  function storeTokens(tokens: { access_token: string; refresh_token: string }, remember: boolean) {
    clearTokens()
    if (remember) {
      access_token.value = tokens.access_token
      refresh_token.value = tokens.refresh_token
    } else {
      session_access_token.value = tokens.access_token
      session_refresh_token.value = tokens.refresh_token
    }
  }

  async function fetchUser(): Promise<User> {
    try {
      const reply = await api.users.me()
      user.value = reply.data
      return reply.data
    } catch (e) {
      user.value = null
      throw e
    }
  }

  async function updateProfile(fields: UpdateUserBody) {
    const reply = await api.users.update(fields)
    user.value = reply.data
    return reply
  }

  async function changeUserPassword(fields: Omit<ChangePasswordBody, 'refresh_token'>) {
    const body: ChangePasswordBody = { ...fields }
    if (effectiveRefreshToken.value) body.refresh_token = effectiveRefreshToken.value
    const reply = await api.users.changePassword(body)
    await fetchUser()
    return reply
  }

  async function refreshTokens() {
    try {
      const token = effectiveRefreshToken.value
      if (!token) throw new Error('No refresh token available')
      if (refresh_token.value && session_refresh_token.value) {
        console.warn('Both refresh tokens set—forcing logout')
        throw new Error('Multiple refresh tokens found, possible security issue')
      }
      const reply = await api.auth.refresh(token)
      if (token === refresh_token.value) access_token.value = reply.data.access_token
      else if (token === session_refresh_token.value) session_access_token.value = reply.data.access_token
      else throw new Error('Refresh token source mismatch')
      return reply
    } catch (e) {
      if (!isTransient(e)) {
        clearTokens()
        user.value = null
      }
      throw e
    }
  }

  return {
    user,
    access_token,
    refresh_token,
    session_access_token,
    session_refresh_token,
    accessToken,
    refreshToken,
    effectiveAccessToken,
    effectiveRefreshToken,
    hasTokens,
    persistentSession,
    isAuthenticated,
    clearTokens,
    storeTokens,
    fetchUser,
    updateProfile,
    changeUserPassword,
    refreshTokens,
  }
})
