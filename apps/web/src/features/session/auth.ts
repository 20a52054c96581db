// Signing in and out across the session, the company and the Gitea connection, and the one face the screens
// read them through. What each part holds lives in its own store: session.ts, access.ts, gitea.ts, company.ts.
import { defineStore, storeToRefs } from 'pinia'
import { api } from '@/api'
import { isTransient, statusOf } from '@/api/client'
import { closeWindow, emitAppEvent, isSettingsWindow } from '@/platform'
import { navigateTo } from '@/shared/navigate'
import { useAccessStore } from './access'
import { useCompanyStore } from './company'
import { useGiteaStore } from './gitea'
import { useSessionStore } from './session'

export type { GiteaUserRef } from './access'

export const useAuthStore = defineStore('auth', () => {
  const session = useSessionStore()
  const access = useAccessStore()
  const connection = useGiteaStore()
  const company = useCompanyStore()
  const { user, effectiveAccessToken, effectiveRefreshToken } = storeToRefs(session)

  /** Loads the user and the company; permissions depend on the company, so a non-default pick reloads the user. */
  async function loadSession(): Promise<void> {
    company.reset()
    const me = await session.fetchUser()
    try {
      if (await company.load(me.id)) await session.fetchUser()
    } catch {
      // without the company list the user still works in the server's default company
    }
  }

  async function login(username: string, password: string, remember_me: boolean) {
    let reply
    try {
      reply = await api.auth.login({ username, password })
    } catch (e) {
      console.error('Login failed:', e)
      throw e
    }
    session.storeTokens(reply.data, remember_me)
    await loadSession()
    await connection.fetchGitea()
    return reply
  }

  async function logout(localOnly = false) {
    if (!localOnly) {
      try {
        await api.auth.logout()
      } catch (e) {
        console.error('Logout API call failed:', e)
      }
    }
    user.value = null
    connection.reset()
    company.reset()
    session.clearTokens()
    if (!localOnly) emitAppEvent('signed-out')
    if (isSettingsWindow) await closeWindow()
    else await navigateTo('/login')
  }

  let checking: Promise<boolean> | null = null

  /** Whether there is a usable session, loading it when tokens exist. */
  function checkAuth(): Promise<boolean> {
    if (user.value && effectiveAccessToken.value) return Promise.resolve(true)
    if (!effectiveAccessToken.value && !effectiveRefreshToken.value) return Promise.resolve(false)
    checking ??= (async () => {
      if (!effectiveAccessToken.value) {
        try {
          await session.refreshTokens()
        } catch (e) {
          if (!isTransient(e)) {
            session.clearTokens()
            user.value = null
          }
          return false
        }
      }
      try {
        await loadSession()
        await connection.fetchGitea()
        return true
      } catch (e) {
        if (statusOf(e) === 401) {
          session.clearTokens()
          user.value = null
        }
        return false
      }
    })().finally(() => {
      checking = null
    })
    return checking
  }

  const auth = {
    ...storeToRefs(session),
    ...storeToRefs(access),
    ...storeToRefs(connection),
    clearTokens: () => session.clearTokens(),
    fetchUser: () => session.fetchUser(),
    updateProfile: session.updateProfile,
    changeUserPassword: session.changeUserPassword,
    refreshTokens: () => session.refreshTokens(),
    can: access.can,
    canActOn: access.canActOn,
    canSeeClient: access.canSeeClient,
    isGiteaUser: access.isGiteaUser,
    fetchGitea: () => connection.fetchGitea(),
    isTransient,
    loadSession,
    login,
    logout,
    checkAuth,
  }
  return auth
})
