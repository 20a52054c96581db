// The one navigation guard: desktop windows, server choice, setup, sign-in, forced password change, rights.
// Everything it needs comes in through its arguments, so it is tested as a plain function.
import type { AppRouteMeta, PageTransition } from './meta'

export interface GuardTarget {
  path: string
  fullPath: string
  query: Record<string, unknown>
  meta: AppRouteMeta
}

export interface GuardOrigin {
  path: string
  meta: AppRouteMeta
}

export interface GuardAuth {
  readonly user: { is_site_admin?: boolean } | null
  readonly hasTokens: boolean
  readonly isAuthenticated: boolean
  readonly persistentSession: boolean
  readonly mustChangePassword: boolean
  readonly isOwner: boolean
  can(permission: string): boolean
  checkAuth(): Promise<boolean>
}

export interface GuardContext {
  isDesktop: boolean
  isSettingsWindow: boolean
  serverOrigin: string
  /** The page's first navigation (from the start location). */
  first: boolean
  auth: GuardAuth
  needsSetup(): Promise<boolean>
  emitAppEvent(name: string, data?: unknown): void
  focusMain(): unknown
  openSettingsWindow(path: string): Promise<boolean>
}

export interface Redirect {
  path: string
  query?: Record<string, string>
}

/** true: go on; false: cancel; otherwise where to go instead. */
export type GuardResult = true | false | Redirect

const inSettings = (path: string) => path === '/settings' || path.startsWith('/settings/')

/** Sign-in, coming back to the target afterwards (never for "/"). */
export function loginRedirect(to: GuardTarget): Redirect {
  return to.fullPath === '/' || to.fullPath === '' ? { path: '/login' } : { path: '/login', query: { redirect: to.fullPath } }
}

const forbidden = (to: GuardTarget, auth: GuardAuth): Redirect => {
  if (to.path === '/') return { path: auth.can('monitors.read') ? '/status' : '/work' }
  return { path: '/error', query: { code: '403' } }
}

const signedIn = (auth: GuardAuth) => auth.isAuthenticated

export async function guard(to: GuardTarget, _from: GuardOrigin, ctx: GuardContext): Promise<GuardResult> {
  const { auth } = ctx

  // 1. Desktop windows: settings live in their own window, everything else in the main one.
  if (ctx.isDesktop && !ctx.first) {
    if (ctx.isSettingsWindow) {
      if (!inSettings(to.path)) {
        ctx.emitAppEvent('navigate', to.fullPath)
        void ctx.focusMain()
        return false
      }
    } else if (inSettings(to.path) && to.meta.settingsShell !== false && auth.persistentSession) {
      // The settings window reads the tokens from the keychain, so only a remembered sign-in can go there.
      if (await ctx.openSettingsWindow(to.path)) return false
    }
  }

  // 2. A server must be chosen first; a browser always has its own.
  if (ctx.isDesktop && ctx.serverOrigin === '') {
    return to.path === '/connect' ? true : { path: '/connect' }
  }
  if (!ctx.isDesktop && to.path === '/connect') return { path: '/' }

  // 3. A fresh server is set up before anything else.
  const setup = await ctx.needsSetup()
  if (setup && to.path !== '/setup') return { path: '/setup' }
  if (!setup && to.path === '/setup') return { path: '/login' }

  // 4. A forced password change comes first, except on the pages reached from e-mailed links.
  if (to.path !== '/invite' && to.path !== '/reset-password' && to.path !== '/p') {
    const hasSession = !!auth.user || (auth.hasTokens && (await auth.checkAuth()))
    if (hasSession) {
      if (auth.mustChangePassword) {
        if (to.path !== '/change-password') return { path: '/change-password' }
      } else if (to.path === '/change-password') return { path: '/' }
    }
  }

  // 5. The route's own check.
  switch (to.meta.middleware) {
    case 'auth':
      if (!(await auth.checkAuth())) return loginRedirect(to)
      break
    case 'guest':
      if (signedIn(auth)) return { path: '/' }
      if (auth.hasTokens && !auth.user) {
        await auth.checkAuth().catch(() => false)
        if (signedIn(auth)) return { path: '/' }
      }
      break
    case 'permission': {
      // A Gitea sign-in started by the desktop app finishes in a browser tab without a session here.
      const state = to.query.state
      if (!ctx.isDesktop && to.path === '/settings/gitea/callback' && typeof state === 'string' && state.startsWith('desktop.')) {
        return true
      }
      if (!(await auth.checkAuth())) return loginRedirect(to)
      if (to.meta.permission && !auth.can(to.meta.permission)) return forbidden(to, auth)
      if (to.meta.ownerOnly && !auth.isOwner) return forbidden(to, auth)
      break
    }
    default:
      // Default deny: a page that declares nothing needs a signed-in user.
      if (to.meta.public !== true && !(await auth.checkAuth())) return loginRedirect(to)
  }

  // 6. Site administration.
  if (to.meta.siteAdmin) {
    if (!(await auth.checkAuth())) return loginRedirect(to)
    if (auth.user?.is_site_admin !== true) return { path: '/error', query: { code: '403' } }
  }

  return true
}

export const NARROW_SCREEN_MAX_PX = 1023.98

const segmentCount = (path: string) => path.split('/').filter(Boolean).length

/** How the page changes: none on the first load, in place, or across layouts; by depth on narrow screens. */
export function pageTransitionFor(
  to: GuardOrigin,
  from: GuardOrigin,
  o: { first: boolean; narrow: boolean },
): PageTransition | false {
  if (o.first) return false
  if (to.path === from.path) return false
  if ((to.meta.layout ?? 'default') !== (from.meta.layout ?? 'default')) return false
  if (!o.narrow) return { name: 'page-fade', mode: 'out-in' }
  const a = segmentCount(to.path)
  const b = segmentCount(from.path)
  return { name: a > b ? 'page-push' : a < b ? 'page-pop' : 'page-fade', mode: 'out-in' }
}
