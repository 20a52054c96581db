// Who is signed in: tokens, the user, the Gitea connection and the permission helpers.
import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { api } from '@/api'
import { isTransient, setApiSession, statusOf } from '@/api/client'
import type { ChangePasswordBody, GiteaConnection, UpdateUserBody, User } from '@quillbank/contract'
import { closeWindow, emitAppEvent, isSettingsWindow } from '@/platform'
import { persistentSlot, sessionSlot } from '@/platform/tokenStorage'
import { navigateTo } from '@/shared/navigate'
import { useCompanyStore } from './company'

/** A Gitea account as the server lists it. */
export interface GiteaUserRef {
  id: number
  login: string
}

export const useAuthStore = defineStore('auth', () => {
  const user = ref<User | null>(null)
  const gitea = ref<GiteaConnection | null>(null)
  const giteaNotConfigured = ref(false)
  const giteaLoaded = ref(false)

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

  const permissions = computed(() => new Set<string>(user.value?.permissions ?? []))
  function can(p: string | readonly string[]): boolean {
    const wanted = typeof p === 'string' ? [p] : p
    return wanted.some((x) => permissions.value.has(x))
  }
  const isOwner = computed(() => (user.value?.roles ?? []).some((r) => r.name === 'Owner'))
  const isOwnerHolder = computed(() => isOwner.value || can('clients.owner_only'))
  /** Whether the user may act on someone of this rank (a missing rank is the most junior). */
  function canActOn(rank: number | null | undefined): boolean {
    if (isOwnerHolder.value) return true
    if (!user.value) return false
    const theirs = typeof rank === 'number' ? rank : Number.POSITIVE_INFINITY
    return theirs > user.value.rank
  }
  const scopeAll = computed(() => user.value?.scope?.all === true)
  function canSeeClient(id: string | null | undefined): boolean {
    if (scopeAll.value) return true
    return !!id && (user.value?.scope?.client_ids ?? []).includes(id)
  }
  const hasClientAccess = computed(() => scopeAll.value || (user.value?.scope?.client_ids?.length ?? 0) > 0)
  const hasAnyScope = computed(() => hasClientAccess.value || (user.value?.scope?.project_ids?.length ?? 0) > 0)
  const mustChangePassword = computed(() => user.value?.must_change_password === true)
  const giteaConnected = computed(() => gitea.value?.connected === true)
  const giteaLogin = computed(() => (gitea.value?.login || user.value?.gitea_login || '').toLowerCase())
  function isGiteaUser(u: GiteaUserRef | null | undefined): boolean {
    if (!u) return false
    const own = user.value?.gitea_user_id
    if (own === null || own === undefined) {
      return giteaLogin.value !== '' && giteaLogin.value === String(u.login ?? '').toLowerCase()
    }
    return u.id === own
  }
  const canWriteIssues = computed(() => can('projects.issues') && giteaConnected.value)
  const canRunCI = computed(() => can('projects.ci') && giteaConnected.value)

  function clearTokens() {
    access_token.value = null
    refresh_token.value = null
    session_access_token.value = null
    session_refresh_token.value = null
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

  async function fetchGitea(): Promise<void> {
    try {
      const reply = await api.gitea.connection()
      gitea.value = reply.data
      giteaNotConfigured.value = false
    } catch (e) {
      gitea.value = null
      giteaNotConfigured.value = statusOf(e) === 503
    } finally {
      giteaLoaded.value = true
    }
  }

  /** Loads the user and the company; permissions depend on the company, so a non-default pick reloads the user. */
  async function loadSession(): Promise<void> {
    const company = useCompanyStore()
    company.reset()
    const me = await fetchUser()
    try {
      if (await company.load(me.id)) await fetchUser()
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
    clearTokens()
    if (remember_me) {
      access_token.value = reply.data.access_token
      refresh_token.value = reply.data.refresh_token
    } else {
      session_access_token.value = reply.data.access_token
      session_refresh_token.value = reply.data.refresh_token
    }
    await loadSession()
    await fetchGitea()
    return reply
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

  async function logout(localOnly = false) {
    if (!localOnly) {
      try {
        await api.auth.logout()
      } catch (e) {
        console.error('Logout API call failed:', e)
      }
    }
    user.value = null
    gitea.value = null
    giteaNotConfigured.value = false
    giteaLoaded.value = false
    useCompanyStore().reset()
    clearTokens()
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
          await refreshTokens()
        } catch (e) {
          if (!isTransient(e)) {
            clearTokens()
            user.value = null
          }
          return false
        }
      }
      try {
        await loadSession()
        await fetchGitea()
        return true
      } catch (e) {
        if (statusOf(e) === 401) {
          clearTokens()
          user.value = null
        }
        return false
      }
    })().finally(() => {
      checking = null
    })
    return checking
  }

  setApiSession({
    accessToken: () => effectiveAccessToken.value,
    companyId: () => useCompanyStore().activeId,
    refresh: () => refreshTokens(),
    signOut: () => logout(),
    recoverCompany: () => useCompanyStore().recover(),
    navigate: (path) => navigateTo(path),
    changed: isSettingsWindow ? (path, method) => emitAppEvent('data-changed', { path, method }) : undefined,
  })

  return {
    user,
    gitea,
    giteaNotConfigured,
    giteaLoaded,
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
    permissions,
    can,
    isOwner,
    isOwnerHolder,
    canActOn,
    scopeAll,
    canSeeClient,
    hasClientAccess,
    hasAnyScope,
    mustChangePassword,
    giteaConnected,
    giteaLogin,
    isGiteaUser,
    canWriteIssues,
    canRunCI,
    clearTokens,
    fetchUser,
    fetchGitea,
    loadSession,
    login,
    updateProfile,
    changeUserPassword,
    refreshTokens,
    isTransient,
    logout,
    checkAuth,
  }
})
