import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createMemoryHistory, createRouter } from 'vue-router'
import { clearAll } from '@/shared/composables/useKeyedQuery'
import { useAuthStore } from '@/features/session'
import { api } from '@/api'
import CommandPalette from '@/features/palette/CommandPalette.vue'

const listProjects = vi.hoisted(() => vi.fn())
const listAllIssues = vi.hoisted(() => vi.fn())

const pages = [
  { key: 'home', label: 'Home', path: '/' },
  { key: 'clients', label: 'Clients', path: '/clients' },
]

async function setup() {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [{ path: '/:p(.*)*', component: { template: '<div />' } }],
  })
  await router.push('/')
  const auth = useAuthStore()
  auth.user = {
    id: 'u1',
    permissions: ['projects.read'],
    roles: [],
    rank: 1,
    scope: { all: true, client_ids: [], project_ids: [] },
  } as never
  const logout = vi.spyOn(auth, 'logout').mockResolvedValue()
  listProjects.mockResolvedValue({ data: [{ id: 'p1', name: 'Web shop', client_name: 'Acme' }] })
  const w = mount(CommandPalette, { props: { open: true, pages }, global: { plugins: [router] }, attachTo: document.body })
  await flushPromises()
  const input = document.body.querySelector<HTMLInputElement>('[data-command-palette] input')!
  const key = async (k: string) => {
    input.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true }))
    await flushPromises()
  }
  const selected = () => document.body.querySelector('[role="option"][aria-selected="true"]')?.textContent?.trim()
  return { w, router, input, key, selected, logout }
}

beforeEach(() => {
  Object.assign(api.projects, { list: listProjects })
  Object.assign(api.work, { allIssues: listAllIssues })
  setActivePinia(createPinia())
  clearAll()
  vi.clearAllMocks()
  document.body.innerHTML = ''
})

describe('command palette', () => {
  it('moves with the arrows, stops at the ends, and runs the selection with Enter', async () => {
    const { w, router, key, selected } = await setup()
    expect(listProjects).toHaveBeenCalledTimes(1)
    expect(selected()).toBe('Home')
    await key('ArrowUp')
    expect(selected()).toBe('Home')
    await key('ArrowDown')
    await key('ArrowDown')
    expect(selected()).toMatch(/^Web shop/)
    await key('ArrowDown')
    await key('ArrowDown')
    expect(selected()).toBe('Sign out')
    await key('ArrowUp')
    await key('Enter')
    await flushPromises()
    expect(router.currentRoute.value.path).toBe('/projects/p1')
    expect(w.emitted('update:open')?.at(-1)).toEqual([false])
    w.unmount()
  })

  it('runs an entry on click and signs out from its command', async () => {
    const { w, input, logout } = await setup()
    input.value = 'sign'
    input.dispatchEvent(new Event('input'))
    await flushPromises()
    const options = [...document.body.querySelectorAll<HTMLElement>('[role="option"]')]
    expect(options.map((o) => o.textContent?.trim())).toEqual(['Sign out'])
    options[0].click()
    expect(logout).toHaveBeenCalled()
    expect(listAllIssues).not.toHaveBeenCalled()
    w.unmount()
  })

  it('tells when nothing matches', async () => {
    const { w, input } = await setup()
    input.value = 'q'
    input.dispatchEvent(new Event('input'))
    await flushPromises()
    expect(document.body.textContent).toContain('Nothing matches “q”. Try a shorter search.')
    w.unmount()
  })
})
