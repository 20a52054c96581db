import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { TooltipProvider } from 'reka-ui'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, effectScope, h } from 'vue'
import { createMemoryHistory, createRouter } from 'vue-router'
import { useApi } from '@/api'
import type { Project, User } from '@quillbank/contract'
import ArcSidebar from '@/features/frame/components/ArcSidebar.vue'
import { forgetSectionStates } from '@/features/frame/sidebarState'
import { forgetRecentLists, recentProjectsKey } from '@/features/frame/composables/useRecent'
import { useAuthStore } from '@/features/session/auth'
import { useFrameData } from '@/features/frame/composables/useFrameData'
import { clearAll, refreshAll } from '@/shared/composables/useKeyedQuery'

const ID = (n: number) => `0f8fad5b-d9cb-469f-a165-7086772895${String(n).padStart(2, '0')}`
const project = (n: number, name: string): Project => ({
  id: ID(n),
  name,
  notes: '',
  client_id: 'c',
  client_name: 'Acme',
  client_is_internal: false,
  owner_only: n === 3,
  methodology: n === 2 ? 'kanban' : 'scrum',
  repos: n === 1 ? [{ id: 'r', full_name: 'acme/a', default_branch: 'main', html_url: 'https://g/acme/a' }] : [],
})
const projects = [
  project(1, 'Storefront'),
  project(2, 'Mobile app'),
  project(3, 'Ops'),
  project(4, 'Website'),
  project(5, 'Design'),
  project(6, 'Booking'),
]

function user(permissions: string[], clientIds: string[], all = false): User {
  return {
    id: 'u1',
    username: 'dana',
    full_name: 'Dana Reyes',
    email: 'dana@example.com',
    avatar_url: '',
    created_at: '',
    roles: [],
    permissions: permissions as User['permissions'],
    rank: 5,
    scope: { all, client_ids: clientIds, project_ids: [] },
    must_change_password: false,
    gitea_login: '',
    gitea_user_id: null,
    is_site_admin: false,
    can_create_company: false,
  }
}

async function render(
  path: string,
  u: User,
  props: Partial<{ unreadCount: number; openIncidents: number; currentProjectId: string | null; projectsLoaded: boolean }> = {},
) {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [{ path: '/:all(.*)', component: { template: '<div />' } }],
  })
  await router.push(path)
  useAuthStore().user = u
  const wrapper = mount(
    defineComponent({
      setup: () => () =>
        h(TooltipProvider, null, () =>
          h(ArcSidebar, {
            projects,
            currentProjectId: null,
            unreadCount: 0,
            openIncidents: 0,
            giteaConfigured: true,
            ...props,
          }),
        ),
    }),
    { global: { plugins: [router] } },
  )
  await flushPromises()
  return wrapper
}

const READ = ['projects.read', 'monitors.read', 'incidents.read', 'clients.read', 'servers.read', 'proposals.read']

describe('ArcSidebar', () => {
  beforeEach(() => {
    setActivePinia(createPinia())
    forgetSectionStates()
    forgetRecentLists()
    vi.spyOn(useApi().projects, 'favorites').mockResolvedValue({ data: { project_ids: [] } })
  })

  it('starts with My work and shows no Home, Clients or Servers without client access', async () => {
    const w = await render('/work', user(READ, []))
    const labels = w.findAll('a').map((a) => a.text())
    expect(labels[0]).toBe('My work')
    expect(labels).not.toContain('Home')
    expect(labels).not.toContain('Clients')
    expect(labels).not.toContain('Servers')
    expect(labels).toContain('Pipeline')
  })

  it('shows the full unread count on Inbox and the open incidents, nothing for zero', async () => {
    const w = await render('/', user(READ, ['c']), { unreadCount: 12, openIncidents: 0 })
    expect(w.get('[data-nav="inbox"]').text()).toBe('Inbox12 unread')
    expect(w.get('[data-nav="incidents"]').find('[data-count]').exists()).toBe(false)
    expect(w.get('[data-nav="home"]').attributes('aria-current')).toBe('page')
  })

  it('puts an open project that is neither favourite nor recent first, expanded', async () => {
    localStorage.setItem(recentProjectsKey('u1'), JSON.stringify([ID(4)]))
    const w = await render(`/projects/${ID(6)}/work`, user(READ, ['c']), { currentProjectId: ID(6) })
    const rows = w.findAll('[data-project-row]').map((r) => r.attributes('data-project-row'))
    expect(rows).toEqual([ID(6), ID(4)])
    const first = w.get(`[data-project-row="${ID(6)}"]`)
    expect(first.get('button[aria-label="Show pages of Booking"]').attributes('aria-expanded')).toBe('true')
    // No repositories: the issue pages are drawn but not links.
    expect(first.findAll('a').map((a) => a.text())).toEqual(['B' + 'Booking', 'Overview', 'Labels', 'Repositories', 'Settings'])
    expect(first.text()).toContain('Work items')
  })

  it('expands another project on request and marks owner-only ones', async () => {
    localStorage.setItem(recentProjectsKey('u1'), JSON.stringify([ID(1), ID(3)]))
    const w = await render('/', user(READ, ['c']))
    const row = w.get(`[data-project-row="${ID(1)}"]`)
    const chevron = row.get('button[aria-label="Show pages of Storefront"]')
    expect(chevron.attributes('aria-expanded')).toBe('false')
    await chevron.trigger('click')
    expect(chevron.attributes('aria-expanded')).toBe('true')
    expect(row.findAll('a').map((a) => a.text())).toContain('Board')
    expect(w.find(`[data-project-row="${ID(3)}"] [aria-label="Owner only"]`).exists()).toBe(true)
    expect(w.text()).toContain('All projects6')
  })
})

describe('the project count', () => {
  beforeEach(() => {
    setActivePinia(createPinia())
    forgetSectionStates()
    forgetRecentLists()
    vi.spyOn(useApi().projects, 'favorites').mockResolvedValue({ data: { project_ids: [] } })
  })

  it('is shown once the list has loaded, and not while it has not', async () => {
    const allProjects = (w: Awaited<ReturnType<typeof render>>) =>
      w.findAll('a').find((a) => a.text().startsWith('All projects'))!
    expect(allProjects(await render('/work', user(READ, ['c']))).text()).toBe('All projects6')
    const failed = await render('/work', user(READ, ['c']), { projectsLoaded: false })
    expect(allProjects(failed).find('[data-count]').exists()).toBe(false)
  })
})

describe('the frame’s project list', () => {
  it('keeps the last good list when a later load fails, and counts as loaded only after one succeeded', async () => {
    setActivePinia(createPinia())
    clearAll()
    useAuthStore().user = user(READ, ['c'])
    const list = vi.spyOn(useApi().projects, 'list').mockRejectedValueOnce(new Error('offline'))
    const scope = effectScope()
    const data = scope.run(() => useFrameData(true))!
    await flushPromises()
    expect(data.projectsLoaded.value).toBe(false)
    list.mockResolvedValueOnce({ data: projects }).mockRejectedValueOnce(new Error('offline'))
    await refreshAll()
    expect(data.projectsLoaded.value).toBe(true)
    await refreshAll()
    expect(data.projects.value).toEqual(projects)
    expect(data.projectsLoaded.value).toBe(true)
    scope.stop()
  })
})
