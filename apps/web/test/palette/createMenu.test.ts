import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createMemoryHistory, createRouter } from 'vue-router'
import { clearAll } from '@/shared/composables/useKeyedQuery'
import { useAuthStore } from '@/features/session'
import { api } from '@/api'
import CreateMenu from '@/features/palette/CreateMenu.vue'
import { CREATE_FORMS } from '@/features/palette'

const toast = vi.hoisted(() => ({ error: vi.fn(), success: vi.fn(), info: vi.fn(), warning: vi.fn() }))
vi.mock('vue-sonner', () => ({ toast }))
const clientsApi = vi.hoisted(() => ({ list: vi.fn(), getInternalClient: vi.fn(), listUsersDirectory: vi.fn() }))

async function setup(permissions: string[]) {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [{ path: '/:p(.*)*', component: { template: '<div />' } }],
  })
  await router.push('/')
  useAuthStore().user = {
    id: 'u1',
    permissions,
    roles: [],
    rank: 1,
    scope: { all: true, client_ids: [], project_ids: [] },
  } as never
  clientsApi.listUsersDirectory.mockResolvedValue({ data: [] })
  clientsApi.list.mockResolvedValue({
    data: [
      { id: 'i', name: 'Us', is_internal: true },
      { id: 'c1', name: 'Acme', is_internal: false },
    ],
  })
  const w = mount(CreateMenu, { props: { open: false }, global: { plugins: [router] }, attachTo: document.body })
  await w.setProps({ open: true })
  await flushPromises()
  return w
}
const press = async (key: string) => {
  document.body.querySelector('[data-create-menu]')!.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }))
  await flushPromises()
}

beforeEach(() => {
  // The menu's own flows, whatever forms this build has.
  Object.assign(CREATE_FORMS, { issue: true, 'internal-project': true, 'client-project': true, client: true })
  Object.assign(api.clients, clientsApi)
  vi.spyOn(api.projects, 'list').mockResolvedValue({ data: [] } as never)
  setActivePinia(createPinia())
  clearAll()
  vi.clearAllMocks()
  document.body.innerHTML = ''
})

describe('create menu', () => {
  it('gives a user who may only create clients the client sheet directly', async () => {
    const w = await setup(['clients.read', 'clients.write'])
    expect(w.emitted('update:open')?.at(-1)).toEqual([false])
    expect(document.body.querySelector('[data-client-sheet]')?.textContent).toContain('Add client')
    w.unmount()
  })

  it('numbers the choices and takes one by its digit, listing clients but the internal one', async () => {
    const w = await setup(['clients.read', 'clients.write', 'projects.write', 'scope.all'])
    const rows = [...document.body.querySelectorAll('[data-choice]')].map((b) => b.getAttribute('data-key'))
    expect(rows).toEqual(['internal-project', 'client-project', 'client'])
    await press('2')
    expect(document.body.querySelector('[data-create-menu]')?.textContent).toContain('New client project')
    expect(clientsApi.list).toHaveBeenCalledTimes(1)
    const names = [...document.body.querySelectorAll('[data-create-menu] button')].map((b) => b.textContent?.trim())
    expect(names).toContain('Acme')
    expect(names).not.toContain('Us')
    // Digits only work in the menu view.
    await press('3')
    expect(document.body.querySelector('[data-client-sheet]')).toBeNull()
    w.unmount()
  })

  it('says so when the internal client cannot be found', async () => {
    clientsApi.getInternalClient.mockRejectedValue(new Error('Client not found.'))
    const w = await setup(['clients.read', 'clients.write', 'projects.write', 'scope.all'])
    await press('1')
    expect(toast.error).toHaveBeenCalledWith('Could not open the form', { description: 'Client not found.' })
    w.unmount()
  })
})
