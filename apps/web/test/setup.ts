// Every test starts signed out, with empty page storage.
import { afterEach } from 'vitest'

if (typeof window !== 'undefined') {
  const { persistentSlot, sessionSlot } = await import('@/platform/tokenStorage')
  afterEach(() => {
    persistentSlot('access_token').value = null
    persistentSlot('refresh_token').value = null
    sessionSlot('session_access_token').value = null
    sessionSlot('session_refresh_token').value = null
    localStorage.clear()
    sessionStorage.clear()
  })
}
