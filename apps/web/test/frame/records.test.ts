import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { avatarPixels, avatarSource, forgetImages, initialsOf, loadAuthenticatedImage } from '@/shared/ui/avatarCache'
import {
  RECENT_LIMIT,
  forgetRecentLists,
  withRecentItem,
  withRecentProject,
  type RecentItem,
} from '@/features/frame/composables/useRecent'

describe('avatar addresses', () => {
  const base = 'https://api.example.com/api/v1'
  const here = 'qbapp://app/index.html'
  it.each([
    ['', { kind: 'none' }],
    ['https://cdn.example.net/a.png', { kind: 'direct', url: 'https://cdn.example.net/a.png' }],
    ['https://api.example.com/api/v1/users/7/avatar?v=3', { kind: 'api', path: '/users/7/avatar?v=3' }],
    ['/api/v1/users/7/avatar?v=3', { kind: 'api', path: '/users/7/avatar?v=3' }],
    ['/uploads/7.png', { kind: 'api', path: '/uploads/7.png' }],
    ['users/7/avatar', { kind: 'api', path: '/users/7/avatar' }],
    ['javascript:alert(1)', { kind: 'none' }],
    ['data:image/png;base64,AAAA', { kind: 'none' }],
  ])('%j', (address, expected) => {
    expect(avatarSource(address, base, here)).toEqual(expected)
  })

  it('treats the page origin as the API origin in a browser', () => {
    expect(avatarSource('http://localhost:3000/api/v1/users/1/avatar', '/api/v1', 'http://localhost:3000/work')).toEqual({
      kind: 'api',
      path: '/users/1/avatar',
    })
  })

  it.each([
    ['Olivia Hart', 'OH'],
    ['olivia de la hart', 'OH'],
    ['Cher', 'C'],
    ['  ', '?'],
    ['', '?'],
    ['émile zola', 'ÉZ'],
  ])('initials of %j are %s', (name, initials) => expect(initialsOf(name)).toBe(initials))

  it('sizes by name or pixels', () => {
    expect([avatarPixels('sm'), avatarPixels('md'), avatarPixels('lg'), avatarPixels(56), avatarPixels(undefined)]).toEqual([
      24, 32, 40, 56, 32,
    ])
  })
})

describe('authenticated image cache', () => {
  beforeEach(() => {
    forgetImages()
    vi.stubGlobal('URL', Object.assign(URL, { createObjectURL: vi.fn(() => 'blob:x') }))
  })
  afterEach(() => vi.unstubAllGlobals())

  it('shares one load per address and forgets a failed one', async () => {
    const fetcher = vi
      .fn()
      .mockRejectedValueOnce(new Error('offline'))
      .mockResolvedValue(new Blob(['x']))
    const a = loadAuthenticatedImage('/users/1/avatar', fetcher)
    const b = loadAuthenticatedImage('/users/1/avatar', fetcher)
    expect(a).toBe(b)
    await expect(a).rejects.toThrow('offline')
    await expect(loadAuthenticatedImage('/users/1/avatar', fetcher)).resolves.toBe('blob:x')
    await loadAuthenticatedImage('/users/1/avatar', fetcher)
    expect(fetcher).toHaveBeenCalledTimes(2)
  })
})

describe('recent lists', () => {
  beforeEach(() => forgetRecentLists())
  const item = (n: number): RecentItem => ({
    key: `page:/p/${n}`,
    kind: 'page',
    title: `P${n}`,
    subtitle: 'X',
    to: `/p/${n}`,
    at: n,
  })

  it('keeps the newest eight, a repeat moving to the front', () => {
    let list: RecentItem[] = []
    for (let i = 1; i <= 9; i++) list = withRecentItem(list, item(i))
    expect(list).toHaveLength(RECENT_LIMIT)
    expect(list.map((e) => e.at)).toEqual([9, 8, 7, 6, 5, 4, 3, 2])
    list = withRecentItem(list, { ...item(5), at: 10 })
    expect(list.map((e) => e.at)).toEqual([10, 9, 8, 7, 6, 4, 3, 2])
  })

  it('leaves the project list alone when the id is already first', () => {
    const list = ['a', 'b']
    expect(withRecentProject(list, 'a')).toBe(list)
    expect(withRecentProject(list, 'b')).toEqual(['b', 'a'])
  })
})
