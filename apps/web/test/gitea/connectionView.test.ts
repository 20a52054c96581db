import { flushPromises, mount } from '@vue/test-utils'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { reactive } from 'vue'
import { createHead } from '@unhead/vue/client'
import { ApiError } from '@/api/client'
import GiteaConnectionView from '@/features/gitea/components/GiteaConnectionView.vue'

const connectGitea = vi.hoisted(() => vi.fn())
vi.mock('@/api', () => ({ api: { gitea: { connect: connectGitea } } }))
const platform = vi.hoisted(() => ({ isDesktop: false, openExternal: vi.fn(async () => {}) }))
vi.mock('@/platform', async (original) => ({
  ...(await original<object>()),
  get isDesktop() {
    return platform.isDesktop
  },
  openExternal: platform.openExternal,
}))
const auth = vi.hoisted(() => ({ value: null as unknown }))
vi.mock('@/features/session', async (original) => ({ ...(await original<object>()), useAuthStore: () => auth.value }))

const store = (over: object = {}) =>
  reactive({
    giteaLoaded: true,
    giteaNotConfigured: false,
    gitea: { connected: false, login: '', expires_at: null, reconnect_required: false },
    fetchGitea: vi.fn(async () => {}),
    ...over,
  })

const mountView = () => mount(GiteaConnectionView, { global: { plugins: [createHead()] } })
const connectButton = (w: ReturnType<typeof mountView>) => w.findAll('button').find((b) => /Gitea$/.test(b.text()))!

describe('Gitea connection page', () => {
  beforeEach(() => {
    connectGitea.mockReset()
    platform.openExternal.mockClear()
  })

  it('in the desktop app opens the authorize address in the system browser and releases the button', async () => {
    platform.isDesktop = true
    auth.value = store()
    connectGitea.mockResolvedValue({ data: { authorize_url: 'https://git.example.com/login/oauth/authorize?state=desktop.x' } })
    const w = mountView()
    await connectButton(w).trigger('click')
    await flushPromises()
    expect(connectGitea).toHaveBeenCalledWith(true)
    expect(platform.openExternal).toHaveBeenCalledWith('https://git.example.com/login/oauth/authorize?state=desktop.x')
    expect(connectButton(w).attributes('disabled')).toBeUndefined()
    platform.isDesktop = false
  })

  it('in a browser sends the whole page to Gitea', async () => {
    auth.value = store({ gitea: { connected: false, login: '', expires_at: null, reconnect_required: true } })
    const assign = vi.fn()
    vi.spyOn(window, 'location', 'get').mockReturnValue({ ...window.location, assign } as Location)
    connectGitea.mockResolvedValue({ data: { authorize_url: 'https://git.example.com/authorize' } })
    const w = mountView()
    expect(w.text()).toContain('Your Gitea connection expired. Reconnect to keep making changes.')
    await connectButton(w).trigger('click')
    await flushPromises()
    expect(connectGitea).toHaveBeenCalledWith(false)
    expect(assign).toHaveBeenCalledWith('https://git.example.com/authorize')
  })

  it('a server without Gitea sign-in marks it not set up', async () => {
    const s = store()
    auth.value = s
    connectGitea.mockRejectedValue(
      new ApiError('x', { statusCode: 503, data: { error: 'raw', code: 'gitea_oauth_not_configured' } }),
    )
    const w = mountView()
    await connectButton(w).trigger('click')
    await flushPromises()
    expect(s.giteaNotConfigured).toBe(true)
    expect(w.text()).toContain('Gitea sign-in is not set up.')
  })

  it('offers a retry when the connection could not be loaded', async () => {
    const s = store({ gitea: null })
    auth.value = s
    const w = mountView()
    expect(w.text()).toContain('Could not load your Gitea connection. Try again in a moment.')
    await w
      .findAll('button')
      .find((b) => b.text() === 'Retry')!
      .trigger('click')
    expect(s.fetchGitea).toHaveBeenCalled()
  })
})
