// The settings shortcut (menu item "Settings…", Ctrl+,): its own window for a remembered sign-in, else in place.
import { openSettingsWindow } from '@/platform'
import { navigateTo } from '@/router/navigate'
import { useAuthStore } from '@/stores/auth'

export async function openSettings(): Promise<void> {
  if (useAuthStore().persistentSession && (await openSettingsWindow('/settings/profile'))) return
  await navigateTo('/settings')
}

export function useOpenSettings() {
  return { openSettings }
}
