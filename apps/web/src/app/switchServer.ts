// Choosing another server: the shell checks and stores it, the sign-in is dropped and the page starts afresh.
import { useAuthStore } from '@/features/session'
import { emitAppEvent } from '@/platform'
import { callService } from '@/platform/bridge'
import { removeKey } from '@/platform/storage'
import { flushSecureStorage } from '@/platform/tokenStorage'

export async function switchServer(address: string): Promise<void> {
  // A rejection carries the shell's message for the user.
  await callService('ServerService', 'Set', address)
  useAuthStore().clearTokens()
  try {
    await flushSecureStorage()
  } catch {
    removeKey('local', 'qx:access_token')
    removeKey('local', 'qx:refresh_token')
  }
  // The settings window still holds the old server's session; the sign-out closes it.
  emitAppEvent('signed-out')
  // Custom-scheme pages have an opaque origin, so resolve "/" against the address itself.
  window.location.assign(new URL('/', window.location.href).href)
}
