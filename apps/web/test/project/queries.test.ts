import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope, nextTick } from 'vue'
import type { Project } from '@quillbank/contract'
import { useApi } from '@/api'
import { useSidebarProjects } from '@/features/frame/composables/useFrameData'
import { useMyWork } from '@/features/work/composables/useMyWork'
import { projectKeys, useProjectList } from '@/features/projects/queries'
import { useSessionStore } from '@/features/session/session'
import { clearAll, refreshAll } from '@/shared/composables/useKeyedQuery'

const flush = async () => {
  for (let i = 0; i < 5; i++) await Promise.resolve()
  await nextTick()
}

let scope: ReturnType<typeof effectScope>
beforeEach(() => {
  setActivePinia(createPinia())
  clearAll()
  scope = effectScope()
  useSessionStore().user = { permissions: ['projects.read'] } as never
})
afterEach(() => scope.stop())

describe('one endpoint, one cache entry', () => {
  it('shares the project list of the sidebar, Home and the projects page', async () => {
    const first = [{ id: 'p1' }] as Project[]
    const later = [{ id: 'p1' }, { id: 'p2' }] as Project[]
    const list = vi.spyOn(useApi().projects, 'list').mockResolvedValueOnce({ data: first }).mockResolvedValue({ data: later })
    const sidebar = scope.run(() => useSidebarProjects())!
    await flush()
    // A screen opened later starts from what the sidebar loaded.
    const [home, page] = scope.run(() => [
      useProjectList(() => '', { immediate: false }),
      useProjectList(() => '', { immediate: false }),
    ])!
    expect(home.data.value).toEqual(first)
    expect(page.data.value).toEqual(first)
    // Refreshing the one key loads once and updates every screen.
    list.mockClear()
    await refreshAll([projectKeys.list()])
    expect(list).toHaveBeenCalledTimes(1)
    for (const q of [sidebar, home, page]) expect(q.data.value).toEqual(later)
  })

  it('shares the caller’s work between Home and My work', async () => {
    const work = { sections: [] } as never
    vi.spyOn(useApi().work, 'mine').mockResolvedValue({ data: work })
    scope.run(() => useMyWork())
    await flush()
    const other = scope.run(() => useMyWork())!
    expect(other.data.value).toBe(work)
  })
})
