// Gives the API client what it needs of the session: tokens, the company, refresh and sign-out. Wired once at
// boot; the stores are looked up on each call, so the client never holds a store of its own.
import { setApiSession } from '@/api/client'
import { useAuthStore, useCompanyStore, useSessionStore } from '@/features/session'
import { emitAppEvent, isSettingsWindow } from '@/platform'
import { navigateTo } from '@/shared/navigate'

export function wireApiSession(): void {
  setApiSession({
    accessToken: () => useSessionStore().effectiveAccessToken,
    companyId: () => useCompanyStore().activeId,
    refresh: () => useSessionStore().refreshTokens(),
    signOut: () => useAuthStore().logout(),
    recoverCompany: () => useCompanyStore().recover(() => useAuthStore().logout()),
    navigate: (path) => navigateTo(path),
    changed: isSettingsWindow ? (path, method) => emitAppEvent('data-changed', { path, method }) : undefined,
  })
}
