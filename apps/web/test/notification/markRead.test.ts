import { beforeEach, describe, expect, it, vi } from 'vitest'
import type { Api } from '@/api'
import { markNotificationRead } from '@/features/notifications/composables/useNotifications'
import { useUnreadCount } from '@/features/notifications/composables/useUnreadCount'

function fakeApi() {
  const pending: { resolve: (v: unknown) => void; reject: (e: unknown) => void }[] = []
  const markNotificationRead = vi.fn(() => new Promise((resolve, reject) => pending.push({ resolve, reject })))
  return { api: { notifications: { markRead: markNotificationRead } } as unknown as Api, calls: markNotificationRead, pending }
}

describe('marking one notification read', () => {
  const count = useUnreadCount().count
  beforeEach(() => {
    count.value = 3
  })

  it('sends one request per id at a time and tells every caller', async () => {
    const { api, calls, pending } = fakeApi()
    const seen: string[] = []
    const a = markNotificationRead({ id: 'n1', read_at: null }, (at) => seen.push(`a ${at}`), api)
    const b = markNotificationRead({ id: 'n1', read_at: null }, (at) => seen.push(`b ${at}`), api)
    expect(calls).toHaveBeenCalledTimes(1)
    pending[0].resolve({ data: { read_at: '2025-03-05T10:00:00Z' } })
    await Promise.all([a, b])
    expect(seen).toEqual(['a 2025-03-05T10:00:00Z', 'b 2025-03-05T10:00:00Z'])
    expect(count.value).toBe(2)

    // Done: the next click on the same id asks again.
    const c = markNotificationRead({ id: 'n1', read_at: null }, undefined, api)
    expect(calls).toHaveBeenCalledTimes(2)
    pending[1].resolve({ data: {} })
    await c
  })

  it('skips a notification that is already read', async () => {
    const { api, calls } = fakeApi()
    await markNotificationRead({ id: 'n1', read_at: '2025-03-05T10:00:00Z' }, undefined, api)
    expect(calls).not.toHaveBeenCalled()
  })

  it('never counts below zero, and leaves the count alone on failure', async () => {
    const { api, pending } = fakeApi()
    count.value = 0
    const ok = markNotificationRead({ id: 'n2', read_at: null }, undefined, api)
    pending[0].resolve({ data: {} })
    await ok
    expect(count.value).toBe(0)

    count.value = 5
    const failed = markNotificationRead({ id: 'n3', read_at: null }, undefined, api)
    pending[1].reject(new Error('Notification not found.'))
    await expect(failed).rejects.toThrow('Notification not found.')
    expect(count.value).toBe(5)
  })
})
