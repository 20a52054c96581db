// The settings shortcut (menu item "Settings…", Ctrl+,): its own window for a remembered sign-in, else in place.
import { openSettingsWindow } from '@/platform'
import { navigateTo } from '@/shared/navigate'
import { useAuthStore } from '@/features/session'

export async function openSettings(): Promise<void> {
  if (useAuthStore().persistentSession && (await openSettingsWindow('/settings/profile'))) return
  await navigateTo('/settings')
}
