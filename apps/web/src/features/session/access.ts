// What the signed-in user may do: permissions, ownership, rank, client scope and the Gitea identity.
import { defineStore } from 'pinia'
import { computed } from 'vue'
import { useGiteaStore } from './gitea'
import { useSessionStore } from './session'

/** A Gitea account as the server lists it. */
export interface GiteaUserRef {
  id: number
  login: string
}

export const useAccessStore = defineStore('access', () => {
  const session = useSessionStore()
  const connection = useGiteaStore()
  const user = computed(() => session.user)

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
  const giteaLogin = computed(() => (connection.gitea?.login || user.value?.gitea_login || '').toLowerCase())
  function isGiteaUser(u: GiteaUserRef | null | undefined): boolean {
    if (!u) return false
    const own = user.value?.gitea_user_id
    if (own === null || own === undefined) {
      return giteaLogin.value !== '' && giteaLogin.value === String(u.login ?? '').toLowerCase()
    }
    return u.id === own
  }
  const canWriteIssues = computed(() => can('projects.issues') && connection.giteaConnected)
  const canRunCI = computed(() => can('projects.ci') && connection.giteaConnected)

  return {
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
    giteaLogin,
    isGiteaUser,
    canWriteIssues,
    canRunCI,
  }
})
