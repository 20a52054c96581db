// The frame's background data: the sidebar's projects, the open incidents, the unread counter and the Gitea
// status. Polled while the document is visible; never started in the settings window.
import { computed } from 'vue'
import { useApi } from '@/api'
import type { Project } from '@quillbank/contract'
import { cachedValue, useKeyedQuery } from '@/shared/composables/useKeyedQuery'
import { useVisiblePolling } from '@/shared/composables/useLive'
import { useGiteaStatus } from '@/features/projects'
import { UNREAD_POLL_MS, useUnreadCount } from '@/features/notifications'
import { useAuthStore } from '@/features/session'
import { fetchProjectList, projectKeys } from '@/features/projects'
import { frameKeys } from '../queries'

export const FRAME_POLL_MS = 30_000
export const OPEN_INCIDENTS_LIMIT = 200

/** The sidebar's project list: the unfiltered project list, empty until it arrives. */
export function useSidebarProjects(options: { immediate?: boolean } = {}) {
  return useKeyedQuery<Project[]>(projectKeys.list(), ({ signal }) => fetchProjectList('', signal), {
    default: () => [],
    immediate: options.immediate,
  })
}

export function useOpenIncidentsCount(options: { immediate?: boolean } = {}) {
  const api = useApi()
  const auth = useAuthStore()
  return useKeyedQuery<number>(
    frameKeys.openIncidents(),
    async ({ signal }) => {
      if (!auth.can('incidents.read')) return 0
      const reply = await api.incidents.list({ status: 'open', limit: OPEN_INCIDENTS_LIMIT }, signal)
      return Array.isArray(reply?.data) ? reply.data.length : 0
    },
    { default: () => 0, immediate: options.immediate },
  )
}

/** Whether Gitea is set up on the server: unknown (null) until the answer comes. */
export function useGiteaConfigured(options: { immediate?: boolean } = {}) {
  return useGiteaStatus(options).configured
}

/** Starts the frame's pollers; `active` false (the settings window) loads nothing. */
export function useFrameData(active: boolean) {
  const projects = useSidebarProjects({ immediate: active })
  const incidents = useOpenIncidentsCount({ immediate: active })
  const giteaConfigured = useGiteaConfigured({ immediate: active })
  const unread = useUnreadCount()
  if (active) {
    void unread.refresh()
    useVisiblePolling(() => projects.refresh({ background: true }), FRAME_POLL_MS)
    useVisiblePolling(() => incidents.refresh({ background: true }), FRAME_POLL_MS)
    useVisiblePolling(() => unread.refresh(), UNREAD_POLL_MS)
  }
  return {
    projects: projects.data,
    /** A list has arrived at some point; until then there is no count to show (a failed load is not "0"). */
    projectsLoaded: computed(() => projects.status.value === 'success' || cachedValue(projectKeys.list()) !== undefined),
    openIncidents: incidents.data,
    unreadCount: unread.count,
    giteaConfigured,
  }
}
