// What one window does when the other tells it something.
import type { Router } from 'vue-router'
import { refreshAll } from '@/shared/composables/useKeyedQuery'
import { openSettings } from '@/features/settings'
import { reloadPage } from '@/shared/navigate'
import { useAuthStore } from '@/features/session'
import { useCompanyStore } from '@/features/session'
import { closeWindow, isDesktop, isSettingsWindow, onAppEvent, onOpenSettings } from '@/platform'

export const DATA_CHANGED_DELAY_MS = 300

/** After the settings window changed something: reload the user, the companies and every query on screen. */
export async function reloadAfterDataChange(): Promise<void> {
  const auth = useAuthStore()
  const company = useCompanyStore()
  try {
    const me = await auth.fetchUser()
    const before = company.activeId
    await company.load(me.id)
    if (company.activeId !== before) await auth.fetchUser()
  } catch {
    // what could not be reloaded stays as it was
  }
  await refreshAll().catch(() => {})
}

export function wireAppEvents(router: Router): () => void {
  if (!isDesktop) return () => {}
  const offs: (() => void)[] = []
  if (isSettingsWindow) {
    offs.push(onAppEvent('signed-out', () => void closeWindow()))
    offs.push(onAppEvent('company-switched', () => reloadPage()))
    return () => offs.forEach((off) => off())
  }
  let timer: ReturnType<typeof setTimeout> | undefined
  offs.push(onOpenSettings(() => void openSettings()))
  offs.push(
    onAppEvent('navigate', (data) => {
      if (typeof data === 'string' && data !== '') void router.push(data).catch(() => {})
    }),
  )
  offs.push(onAppEvent('signed-out', () => void useAuthStore().logout(true)))
  offs.push(
    onAppEvent('data-changed', () => {
      clearTimeout(timer)
      timer = setTimeout(() => void reloadAfterDataChange(), DATA_CHANGED_DELAY_MS)
    }),
  )
  return () => {
    clearTimeout(timer)
    offs.forEach((off) => off())
  }
}
