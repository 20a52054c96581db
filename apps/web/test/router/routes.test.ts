import { describe, expect, it, vi } from 'vitest'
import { createMemoryHistory, createRouter, type RouteRecordRaw } from 'vue-router'
import { isChunkLoadError, reloadForChunk, CHUNK_RELOAD_KEY } from '@/app/router/chunkReload'
import { routes as pageRoutes } from 'vue-router/auto-routes'
import { buildRoutes, pageKey, scrollBehavior } from '@/app/router'
import { needsSetup, resetSetupCheck } from '@/app/router/setupCheck'
import { formatPageTitle } from '@/features/frame/pageTitle'

const Page = { render: () => null }

// Records the way the file-based router generates them: a parent file with children, folders without one, and
// the meta each page file declares.
const generated: RouteRecordRaw[] = [
  { path: '/', name: '/', component: Page, meta: { middleware: 'permission', permission: 'projects.read', layoutWidth: 'wide' } },
  { path: '/:all(.*)', name: '/[...all]', component: Page, meta: { public: true, layout: 'auth' } },
  { path: '/login', name: '/login', component: Page, meta: { layout: 'auth', middleware: 'guest' } },
  {
    path: '/settings',
    name: '/settings',
    component: Page,
    meta: { middleware: 'auth', layoutWidth: 'wide', settingsMode: true },
    children: [
      { path: '', name: '/settings/', component: Page, meta: { middleware: 'auth' } },
      {
        path: 'team',
        name: '/settings/team',
        component: Page,
        meta: { middleware: 'permission', permission: 'users.manage', layoutWidth: 'wide' },
      },
      { path: 'profile', name: '/settings/profile', component: Page, meta: { middleware: 'auth' } },
      { path: 'instance', name: '/settings/instance', component: Page, meta: { siteAdmin: true } },
      {
        path: 'gitea',
        children: [
          {
            path: '',
            name: '/settings/gitea/',
            component: Page,
            meta: { middleware: 'permission', permission: 'projects.read', layoutWidth: 'wide' },
          },
          {
            path: 'callback',
            name: '/settings/gitea/callback',
            component: Page,
            meta: { middleware: 'permission', permission: 'projects.read', layoutWidth: 'wide', settingsShell: false },
          },
        ],
      },
    ],
  },
  {
    path: '/projects',
    children: [
      {
        path: '',
        name: '/projects/',
        component: Page,
        meta: { middleware: 'permission', permission: 'projects.read', layoutWidth: 'wide' },
      },
      {
        path: ':id',
        name: '/projects/[id]',
        component: Page,
        meta: { middleware: 'permission', permission: 'projects.read', layoutWidth: 'wide' },
        children: [
          {
            path: '',
            name: '/projects/[id]/',
            component: Page,
            meta: { middleware: 'permission', permission: 'projects.read', layoutWidth: 'wide' },
          },
          { path: 'board', name: '/projects/[id]/board', component: Page, meta: { layoutWidth: undefined } },
        ],
      },
    ],
  },
  {
    path: '/clients/:id',
    name: '/clients/[id]',
    component: Page,
    meta: { middleware: 'permission', permission: 'clients.read', layoutWidth: 'wide' },
  },
]

function router() {
  return createRouter({ history: createMemoryHistory(), routes: buildRoutes(generated) })
}

describe('route table', () => {
  it.each([
    ['/settings/team', { middleware: 'permission', permission: 'users.manage', settingsMode: true, layoutWidth: 'wide' }],
    ['/settings', { middleware: 'auth', settingsMode: true, layoutWidth: 'wide' }],
    ['/settings/instance', { middleware: 'auth', siteAdmin: true, settingsMode: true }],
    ['/settings/gitea/callback', { permission: 'projects.read', settingsShell: false, settingsMode: true }],
    ['/projects/abc/board', { middleware: 'permission', permission: 'projects.read' }],
    ['/projects', { permission: 'projects.read', layoutWidth: 'wide' }],
    ['/login', { layout: 'auth', middleware: 'guest' }],
    ['/no/such/page', { layout: 'auth' }],
  ])('%s carries its metadata', (path, meta) => {
    expect(router().resolve(path).meta).toMatchObject(meta)
  })

  it('lets a page declare its own metadata over its parent', () => {
    expect(router().resolve('/projects/abc/board').meta.layoutWidth).toBeUndefined()
  })

  it('gives Home nothing to inherit', () => {
    expect(router().resolve('/login').meta.permission).toBeUndefined()
  })

  it('sends the old profile paths to the settings', async () => {
    const r = router()
    await r.push('/profile/edit')
    expect(r.currentRoute.value.fullPath).toBe('/settings/profile')
  })
})

describe('page identity', () => {
  it.each([
    ['/settings/team', '/settings/profile', true],
    // one project to another below the same top-level record
    ['/projects/a/board', '/projects/b', true],
    ['/clients/1', '/clients/2', false],
    ['/missing/one', '/missing/two', false],
    ['/clients/1', '/clients/1?tab=x', true],
  ])('%s and %s share a page: %s', (a, b, same) => {
    const r = router()
    expect(pageKey(r.resolve(a)) === pageKey(r.resolve(b))).toBe(same)
  })
})

describe('scroll', () => {
  const at = (path: string) => ({ path }) as never
  it.each([
    ['back or forward restores', at('/a'), at('/b'), { left: 0, top: 300 }, { left: 0, top: 300 }],
    ['a new path goes to the top', at('/a'), at('/b'), null, { top: 0 }],
    ['a query change keeps the position', at('/a'), at('/a'), null, false],
  ])('%s', (_c, to, from, saved, expected) => {
    expect(scrollBehavior(to, from, saved)).toEqual(expected)
  })
})

describe('setup check', () => {
  it('asks once, asks again after a failure, and says no after a reset', async () => {
    const ask = vi
      .fn()
      .mockRejectedValueOnce(new Error('offline'))
      .mockResolvedValue({ data: { needs_setup: true } })
    expect(await needsSetup(ask)).toBe(false)
    expect(await needsSetup(ask)).toBe(true)
    expect(await needsSetup(ask)).toBe(true)
    expect(ask).toHaveBeenCalledTimes(2)
    resetSetupCheck()
    expect(await needsSetup(ask)).toBe(false)
    expect(ask).toHaveBeenCalledTimes(2)
  })
})

describe('chunk reload', () => {
  it.each([
    ['Failed to fetch dynamically imported module: /assets/page-x.js', true],
    ['importing a module script failed.', true],
    ['error loading dynamically imported module', true],
    ['Cannot read properties of undefined', false],
  ])('%s → %s', (message, expected) => {
    expect(isChunkLoadError(new Error(message))).toBe(expected)
  })

  it('reloads at most once in ten seconds, and never without session storage', () => {
    const reload = vi.fn()
    const storage = () => sessionStorage
    expect(reloadForChunk(storage, reload, 100_000)).toBe(true)
    expect(sessionStorage.getItem(CHUNK_RELOAD_KEY)).toBe('100000')
    expect(reloadForChunk(storage, reload, 109_999)).toBe(false)
    expect(reloadForChunk(storage, reload, 110_000)).toBe(true)
    expect(
      reloadForChunk(
        () => {
          throw new Error('denied')
        },
        reload,
        500_000,
      ),
    ).toBe(false)
    expect(reload).toHaveBeenCalledTimes(2)
  })
})

describe('page title', () => {
  it.each([
    ['', 'Quillbank'],
    [undefined, 'Quillbank'],
    ['Quillbank', 'Quillbank'],
    ['Projects', 'Projects · Quillbank'],
  ])('%j → %s', (title, expected) => {
    expect(formatPageTitle(title)).toBe(expected)
  })
})

describe('page files', () => {
  // Every page states who may open it: a session check, a permission, site administration, or public.
  const declared = (meta: RouteRecordRaw['meta']) =>
    !!meta && (meta.public === true || meta.middleware !== undefined || meta.siteAdmin === true)

  it('each declares its access in its own file', () => {
    const files = Object.keys(import.meta.glob('/src/pages/**/*.vue'))
    const pages: { name: string; meta: RouteRecordRaw['meta'] }[] = []
    const walk = (list: RouteRecordRaw[]) => {
      for (const r of list) {
        if (r.component || r.components) pages.push({ name: String(r.name), meta: r.meta })
        if (r.children) walk(r.children)
      }
    }
    walk(pageRoutes)
    expect(pages.length).toBe(files.length)
    expect(pages.filter((p) => !declared(p.meta)).map((p) => p.name)).toEqual([])
  })

  it('are denied to a signed-out visitor unless they say they are public', () => {
    const open = pageRoutes.flatMap(function names(r): string[] {
      return [...(r.meta?.public ? [String(r.name)] : []), ...(r.children ?? []).flatMap(names)]
    })
    expect(open.sort()).toEqual(['/[...all]', '/connect', '/error', '/invite', '/reset-password', '/setup', '/verify_email'])
  })
})
