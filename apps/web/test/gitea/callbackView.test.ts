import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h } from 'vue'
import { createMemoryHistory, createRouter, RouterView } from 'vue-router'
import { createHead } from '@unhead/vue/client'
import { ApiError } from '@/api/client'
import GiteaCallbackView from '@/features/gitea/components/GiteaCallbackView.vue'

const complete = vi.hoisted(() => vi.fn())
vi.mock('@/api', () => ({ api: { gitea: { completeCallback: complete } } }))
const toastSuccess = vi.hoisted(() => vi.fn())
vi.mock('vue-sonner', () => ({ toast: { success: toastSuccess, error: vi.fn() } }))
const fetchGitea = vi.hoisted(() => vi.fn(async () => {}))
vi.mock('@/features/session', async (original) => ({ ...(await original<object>()), useAuthStore: () => ({ fetchGitea }) }))

async function open(path: string) {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/settings/gitea/callback', component: GiteaCallbackView },
      { path: '/settings/gitea', component: { render: () => h('p', 'gitea settings') } },
    ],
  })
  await router.push(path)
  const w = mount(
    defineComponent(() => () => h(RouterView)),
    { global: { plugins: [router, createHead()] } },
  )
  await flushPromises()
  return { w, router }
}

describe('Gitea callback page', () => {
  beforeEach(() => {
    setActivePinia(createPinia())
    complete.mockReset()
    toastSuccess.mockReset()
  })

  it('exchanges the first code and state, drops the query, reloads the connection and lands on the Gitea page', async () => {
    complete.mockResolvedValue({ data: {} })
    const { router } = await open('/settings/gitea/callback?code=c1&code=c2&state=s1')
    expect(complete).toHaveBeenCalledWith({ code: 'c1', state: 's1' })
    expect(fetchGitea).toHaveBeenCalled()
    expect(toastSuccess).toHaveBeenCalledWith('Gitea connected')
    expect(router.currentRoute.value.fullPath).toBe('/settings/gitea')
  })

  it.each([
    ['gitea_linked', 'That Gitea account is already connected to another member.'],
    ['oauth_state_invalid', 'The connection expired. Try again.'],
    ['gitea_forbidden', 'Gitea did not allow this with your account.'],
  ])('shows the failure %s with a way back', async (code, text) => {
    complete.mockRejectedValue(new ApiError('x', { statusCode: 400, data: { error: 'raw', code } }))
    const { w, router } = await open('/settings/gitea/callback?code=c&state=s')
    expect(w.get('[role=alert]').text()).toBe(text)
    expect(w.text()).toContain('Back to Gitea settings')
    expect(router.currentRoute.value.fullPath).toBe('/settings/gitea/callback')
  })

  it('shows what Gitea said, and a missing code as expired, without calling the server', async () => {
    let { w } = await open('/settings/gitea/callback?error=access_denied&error_description=Denied+in+Gitea&state=s')
    expect(w.get('[role=alert]').text()).toBe('Denied in Gitea')
    ;({ w } = await open('/settings/gitea/callback?state=s'))
    expect(w.get('[role=alert]').text()).toBe('The connection expired. Try again.')
    expect(complete).not.toHaveBeenCalled()
  })

  it('in a browser hands a desktop sign-in to the app through a quillbank link', async () => {
    const assigned: string[] = []
    const loc = window.location
    vi.spyOn(window, 'location', 'get').mockReturnValue({
      ...loc,
      set href(v: string) {
        assigned.push(v)
      },
    } as unknown as Location)
    const { w } = await open('/settings/gitea/callback?code=abc&state=desktop.k1')
    const link = 'quillbank://settings/gitea/callback?code=abc&state=desktop.k1'
    expect(assigned).toEqual([link])
    expect(w.text()).toContain('Opening Quillbank to finish connecting Gitea. You can close this tab afterwards.')
    expect(w.get('a').attributes('href')).toBe(link)
    expect(complete).not.toHaveBeenCalled()
  })
})
