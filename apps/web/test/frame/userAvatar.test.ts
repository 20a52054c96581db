import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { forgetImages } from '@/shared/ui/avatarCache'
import UiAvatar from '@/shared/ui/UiAvatar.vue'

const api = vi.hoisted(() => ({ calls: [] as string[] }))
vi.mock('@/api/client', async (load) => ({
  ...(await load<typeof import('@/api/client')>()),
  $api: vi.fn(async (path: string) => {
    api.calls.push(path)
    return new Blob(['png'])
  }),
}))

class FakeObserver {
  static all: FakeObserver[] = []
  constructor(readonly cb: IntersectionObserverCallback) {
    FakeObserver.all.push(this)
  }
  observe() {}
  disconnect() {}
  enter() {
    this.cb([{ isIntersecting: true } as IntersectionObserverEntry], this as unknown as IntersectionObserver)
  }
}

describe('UiAvatar', () => {
  let n = 0
  beforeEach(() => {
    forgetImages()
    api.calls.length = 0
    FakeObserver.all = []
    vi.stubGlobal('IntersectionObserver', FakeObserver)
    vi.spyOn(URL, 'createObjectURL').mockImplementation(() => `blob:${++n}`)
  })
  afterEach(() => vi.unstubAllGlobals())

  it('shows initials at the given size until the picture comes near the screen, then loads it once for all of them', async () => {
    const a = mount(UiAvatar, { props: { name: 'Olivia Hart', src: '/api/v1/users/1/avatar?v=2', size: 'lg' } })
    const b = mount(UiAvatar, { props: { name: 'Olivia Hart', src: '/api/v1/users/1/avatar?v=2', size: 100 } })
    expect(a.text()).toBe('OH')
    expect(a.attributes('style')).toContain('width: 40px')
    expect(b.attributes('style')).toContain('font-size: 38px')
    expect(api.calls).toEqual([])
    FakeObserver.all[0].enter()
    await flushPromises()
    expect(api.calls).toEqual(['/users/1/avatar?v=2'])
    expect(a.get('img').attributes('src')).toMatch(/^blob:/)
    // Off screen the second one waits; once seen, it takes the cached picture without another request.
    expect(b.find('img').exists()).toBe(false)
    FakeObserver.all[1].enter()
    await flushPromises()
    expect(b.get('img').attributes('src')).toBe(a.get('img').attributes('src'))
    expect(api.calls).toHaveLength(1)
    // An avatar mounted after the load shows the cached picture at once.
    const c = mount(UiAvatar, { props: { name: 'Olivia Hart', src: '/api/v1/users/1/avatar?v=2' } })
    expect(c.get('img').attributes('src')).toBe(a.get('img').attributes('src'))
  })

  it('shows an address on another origin directly and never through the API', async () => {
    const w = mount(UiAvatar, { props: { name: 'X', src: 'https://cdn.example.net/x.png' } })
    await flushPromises()
    expect(w.get('img').attributes('src')).toBe('https://cdn.example.net/x.png')
    expect(api.calls).toEqual([])
  })

  it('clears the picture at once when the address changes', async () => {
    vi.stubGlobal('IntersectionObserver', undefined)
    const w = mount(UiAvatar, { props: { name: 'Dana Reyes', src: '/api/v1/users/2/avatar' } })
    await flushPromises()
    expect(w.find('img').exists()).toBe(true)
    await w.setProps({ src: '' })
    expect(w.find('img').exists()).toBe(false)
    expect(w.text()).toBe('DR')
  })
})
