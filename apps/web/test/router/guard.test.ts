import { describe, expect, it, vi } from 'vitest'
import { guard, pageTransitionFor, type GuardAuth, type GuardContext, type GuardTarget } from '@/app/router/guard'
import { createMemoryHistory, createRouter, type RouteMeta, type RouteRecordRaw } from 'vue-router'
import type { AppRouteMeta } from '@/app/router/meta'

interface AuthState {
  user?: { is_site_admin?: boolean; must_change_password?: boolean } | null
  tokens?: boolean
  persistent?: boolean
  perms?: string[]
  owner?: boolean
  /** What checkAuth does when tokens exist but no user is loaded. */
  loads?: boolean
}

function fakeAuth(s: AuthState): GuardAuth & { checks: number } {
  const state = {
    user: s.user ?? null,
    tokens: s.tokens ?? !!s.user,
  }
  const auth = {
    checks: 0,
    get user() {
      return state.user
    },
    get hasTokens() {
      return state.tokens
    },
    get isAuthenticated() {
      return !!state.user && state.tokens
    },
    get persistentSession() {
      return !!s.persistent
    },
    get mustChangePassword() {
      return state.user?.must_change_password === true
    },
    get isOwner() {
      return !!s.owner
    },
    can: (p: string) => (s.perms ?? []).includes(p),
    checkAuth: async () => {
      auth.checks++
      if (state.user && state.tokens) return true
      if (!state.tokens) return false
      if (s.loads) {
        state.user = { is_site_admin: false }
        return true
      }
      state.tokens = false
      return false
    },
  }
  return auth
}

const Page = { render: () => null }
const perm = (permission: string): RouteMeta => ({ middleware: 'permission', permission, layoutWidth: 'wide' })
const publicPage: RouteMeta = { public: true, layout: 'auth' }

// Route records with the meta each page file declares, resolved by a real router so children inherit.
const records: RouteRecordRaw[] = [
  { path: '/', component: Page, meta: perm('projects.read') },
  { path: '/login', component: Page, meta: { layout: 'auth', middleware: 'guest' } },
  { path: '/change-password', component: Page, meta: { layout: 'auth', middleware: 'auth' } },
  ...['/connect', '/invite', '/reset-password', '/setup', '/error'].map((path) => ({ path, component: Page, meta: publicPage })),
  { path: '/p', component: Page, meta: { public: true, layout: 'public' } },
  { path: '/notifications', component: Page, meta: { middleware: 'auth', layoutWidth: 'wide' } },
  { path: '/clients', component: Page, meta: perm('clients.read') },
  { path: '/projects', component: Page, meta: perm('projects.read') },
  { path: '/projects/:id', component: Page, meta: perm('projects.read'), children: [{ path: 'board', component: Page }] },
  {
    path: '/settings',
    component: Page,
    meta: { middleware: 'auth', layoutWidth: 'wide', settingsMode: true },
    children: [
      { path: 'profile', component: Page, meta: { middleware: 'auth' } },
      { path: 'team', component: Page, meta: perm('users.manage') },
      { path: 'company', component: Page, meta: { middleware: 'permission', ownerOnly: true } },
      { path: 'instance', component: Page, meta: { siteAdmin: true } },
      { path: 'gitea/callback', component: Page, meta: { ...perm('projects.read'), settingsShell: false } },
    ],
  },
  { path: '/undeclared', component: Page },
]
const table = createRouter({ history: createMemoryHistory(), routes: records })

function target(fullPath: string, meta?: AppRouteMeta): GuardTarget {
  const url = new URL(fullPath, 'http://x')
  return {
    path: url.pathname,
    fullPath,
    query: Object.fromEntries(url.searchParams),
    meta: meta ?? table.resolve(url.pathname).meta,
  }
}

function context(over: Partial<GuardContext> & { auth?: GuardAuth } = {}) {
  const events: [string, unknown][] = []
  const ctx: GuardContext & { events: typeof events; focused: number; opened: string[] } = {
    isDesktop: false,
    isSettingsWindow: false,
    serverOrigin: 'http://server',
    first: false,
    auth: fakeAuth({}),
    needsSetup: async () => false,
    emitAppEvent: (name, data) => events.push([name, data]),
    focusMain: () => ctx.focused++,
    openSettingsWindow: async (path) => {
      ctx.opened.push(path)
      return true
    },
    events,
    focused: 0,
    opened: [],
    ...over,
  }
  return ctx
}

const from = { path: '/projects', meta: {} }
const member = (perms: string[], extra: Partial<AuthState> = {}) => fakeAuth({ user: {}, perms, ...extra })

describe('guard', () => {
  it.each([
    // [case, target, auth, expected]
    ['signed out, app page', '/projects', fakeAuth({}), { path: '/login', query: { redirect: '/projects' } }],
    ['signed out, home drops redirect', '/', fakeAuth({}), { path: '/login' }],
    [
      'signed out, auth page keeps the query',
      '/notifications?x=1',
      fakeAuth({}),
      { path: '/login', query: { redirect: '/notifications?x=1' } },
    ],
    ['signed out, login', '/login', fakeAuth({}), true],
    ['signed out, public proposal', '/p?token=abc', fakeAuth({}), true],
    ['signed in, login goes home', '/login', member([]), { path: '/' }],
    ['tokens that load a user, login goes home', '/login', fakeAuth({ tokens: true, loads: true }), { path: '/' }],
    ['tokens that fail, login stays', '/login', fakeAuth({ tokens: true }), true],
    ['with the permission', '/projects', member(['projects.read']), true],
    ['without the permission', '/clients', member(['projects.read']), { path: '/error', query: { code: '403' } }],
    ['home without projects.read, with monitors', '/', member(['monitors.read']), { path: '/status' }],
    ['home without projects.read or monitors', '/', member([]), { path: '/work' }],
    ['owner-only page, not owner', '/settings/company', member(['users.manage']), { path: '/error', query: { code: '403' } }],
    ['owner-only page, owner', '/settings/company', member([], { owner: true }), true],
    ['site admin page, not admin', '/settings/instance', member([]), { path: '/error', query: { code: '403' } }],
    ['site admin page, admin', '/settings/instance', fakeAuth({ user: { is_site_admin: true } }), true],
    [
      'site admin page, signed out',
      '/settings/instance',
      fakeAuth({}),
      { path: '/login', query: { redirect: '/settings/instance' } },
    ],
    [
      'settings child inherits auth',
      '/settings/profile',
      fakeAuth({}),
      { path: '/login', query: { redirect: '/settings/profile' } },
    ],
    ['project child inherits its permission', '/projects/p1/board', member([]), { path: '/error', query: { code: '403' } }],
    ['change-password without the flag', '/change-password', member([]), { path: '/' }],
    [
      'a page that declares nothing, signed out',
      '/undeclared',
      fakeAuth({}),
      { path: '/login', query: { redirect: '/undeclared' } },
    ],
    ['a page that declares nothing, signed in', '/undeclared', member([]), true],
    ['a public page, signed out', '/error?code=404', fakeAuth({}), true],
  ])('%s', async (_case, path, auth, expected) => {
    expect(await guard(target(path), from, context({ auth }))).toEqual(expected)
  })

  describe('forced password change', () => {
    const forced = () => fakeAuth({ user: { must_change_password: true }, perms: ['projects.read'] })
    it.each([
      ['/projects', { path: '/change-password' }],
      ['/', { path: '/change-password' }],
      ['/change-password', true],
      ['/invite', true],
      ['/reset-password', true],
      ['/p', true],
    ])('%s', async (path, expected) => {
      expect(await guard(target(path), from, context({ auth: forced() }))).toEqual(expected)
    })
  })

  describe('setup', () => {
    it.each([
      [true, '/login', { path: '/setup' }],
      [true, '/setup', true],
      [false, '/setup', { path: '/login' }],
    ])('needs setup %s, %s', async (setup, path, expected) => {
      expect(await guard(target(path), from, context({ needsSetup: async () => setup }))).toEqual(expected)
    })
  })

  describe('server choice', () => {
    it.each([
      ['desktop without a server', true, '', '/projects', { path: '/connect' }],
      ['desktop without a server, connect', true, '', '/connect', true],
      ['desktop with a server, connect', true, 'http://s', '/connect', true],
      ['browser, connect', false, 'http://s', '/connect', { path: '/' }],
    ])('%s', async (_c, isDesktop, serverOrigin, path, expected) => {
      const needsSetup = vi.fn(async () => false)
      const result = await guard(target(path), from, context({ isDesktop, serverOrigin, needsSetup }))
      expect(result).toEqual(expected)
      // No server: nothing to ask.
      if (serverOrigin === '') expect(needsSetup).not.toHaveBeenCalled()
    })
  })

  describe('desktop windows', () => {
    it('hands a non-settings target from the settings window to the main window', async () => {
      const ctx = context({ isDesktop: true, isSettingsWindow: true, auth: member(['projects.read'], { persistent: true }) })
      expect(await guard(target('/projects/1?tab=x'), from, ctx)).toBe(false)
      expect(ctx.events).toEqual([['navigate', '/projects/1?tab=x']])
      expect(ctx.focused).toBe(1)
    })

    it('keeps settings targets in the settings window', async () => {
      const ctx = context({ isDesktop: true, isSettingsWindow: true, auth: member([], { persistent: true }) })
      expect(await guard(target('/settings/profile'), from, ctx)).toBe(true)
      expect(ctx.events).toEqual([])
    })

    it('lets the first navigation of the settings window through untouched', async () => {
      const ctx = context({ isDesktop: true, isSettingsWindow: true, first: true, auth: member(['projects.read']) })
      expect(await guard(target('/projects'), from, ctx)).toBe(true)
      expect(ctx.events).toEqual([])
    })

    it.each([
      ['persistent session opens the window', true, true, '/settings/team', false, ['/settings/team']],
      ['session-only sign-in stays in the main window', false, true, '/settings/profile', true, []],
      ['window refused: stays in the main window', true, false, '/settings/profile', true, ['/settings/profile']],
      ['gitea callback opts out of the window', true, true, '/settings/gitea/callback', true, []],
    ])('%s', async (_c, persistent, opens, path, expected, opened) => {
      const ctx = context({
        isDesktop: true,
        auth: member(['projects.read', 'users.manage'], { persistent }),
      })
      ctx.openSettingsWindow = async (p) => {
        ctx.opened.push(p)
        return opens
      }
      expect(await guard(target(path), from, ctx)).toBe(expected)
      expect(ctx.opened).toEqual(opened)
    })

    it('opens nothing on the first navigation of the main window', async () => {
      const ctx = context({ isDesktop: true, first: true, auth: member([], { persistent: true }) })
      expect(await guard(target('/settings/profile'), from, ctx)).toBe(true)
      expect(ctx.opened).toEqual([])
    })
  })

  describe('Gitea callback of a desktop sign-in', () => {
    it('reaches its page in a browser without any session', async () => {
      const auth = fakeAuth({})
      expect(await guard(target('/settings/gitea/callback?state=desktop.abc&code=1'), from, context({ auth }))).toBe(true)
      expect(auth.checks).toBe(0)
    })
    it('needs a session for an ordinary state', async () => {
      const r = await guard(target('/settings/gitea/callback?state=web.abc'), from, context())
      expect(r).toEqual({ path: '/login', query: { redirect: '/settings/gitea/callback?state=web.abc' } })
    })
    it('needs a session on desktop', async () => {
      const r = await guard(target('/settings/gitea/callback?state=desktop.abc'), from, context({ isDesktop: true }))
      expect(r).toMatchObject({ path: '/login' })
    })
  })
})

describe('pageTransitionFor', () => {
  const at = (path: string, layout?: 'auth') => ({ path, meta: layout ? { layout } : {} })
  it.each([
    ['first navigation', at('/projects/1'), at('/projects'), true, true, false],
    ['same path', at('/projects'), at('/projects'), false, true, false],
    ['layout change', at('/login', 'auth'), at('/projects'), false, true, false],
    ['narrow, deeper', at('/projects/1'), at('/projects'), false, true, 'page-push'],
    ['narrow, shallower', at('/projects'), at('/projects/1'), false, true, 'page-pop'],
    ['narrow, sideways', at('/clients'), at('/projects'), false, true, 'page-fade'],
    ['wide, deeper', at('/projects/1'), at('/projects'), false, false, 'page-fade'],
  ] as const)('%s', (_c, to, fromAt, first, narrow, name) => {
    const t = pageTransitionFor(to, fromAt, { first, narrow })
    expect(t === false ? false : t.name).toBe(name)
    if (t) expect(t.mode).toBe('out-in')
  })
})
