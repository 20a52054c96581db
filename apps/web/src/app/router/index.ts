// The router: file-based pages (each declaring its own metadata), the guard, history and scrolling.
import {
  START_LOCATION,
  createRouter,
  createWebHashHistory,
  createWebHistory,
  type RouteRecordRaw,
  type Router,
  type RouterScrollBehavior,
} from 'vue-router'
import { routes as pageRoutes } from 'vue-router/auto-routes'
import { emitAppEvent, focusMain, isDesktop, isSettingsWindow, openSettingsWindow, serverOrigin } from '@/platform'
import { useAuthStore } from '@/features/session'
import { NARROW_SCREEN_MAX_PX, guard, pageTransitionFor } from './guard'
import { withRedirects } from './meta'
import { setAppRouter } from '@/shared/navigate'
import { needsSetup } from './setupCheck'
import { preloadRoute } from './preload'

export { resetSetupCheck } from './setupCheck'

export const scrollBehavior: RouterScrollBehavior = (to, from, saved) => {
  if (saved) return saved
  if (to.path !== from.path) return { top: 0 }
  return false
}

/** The page stays mounted while the first matched record stays the same (sibling sections, one project to another). */
export interface PageKeyRoute {
  matched: readonly { path: string }[]
  params: Record<string, string | readonly string[] | undefined>
  fullPath: string
  name?: unknown
}

export function pageKey(route: PageKeyRoute): string {
  const top = route.matched[0]
  if (!top) return route.fullPath
  if (route.name === '/[...all]') return route.fullPath
  return top.path.replace(/:(\w+)(\([^)]*\))?[?*+]?/g, (_m, name: string) => {
    const v = route.params[name]
    return encodeURIComponent(typeof v === 'string' ? v : (v ?? []).join('/'))
  })
}

export function isNarrowScreen(): boolean {
  return typeof window !== 'undefined' && !!window.matchMedia?.(`(max-width: ${NARROW_SCREEN_MAX_PX}px)`).matches
}

export function buildRoutes(generated: RouteRecordRaw[] = pageRoutes): RouteRecordRaw[] {
  return withRedirects(generated)
}

export interface AppRouterOptions {
  /** Navigation waits for it: the sign-in tokens and the session wiring. */
  ready?: Promise<unknown>
}

export function createAppRouter(options: AppRouterOptions = {}): Router {
  const ready = options.ready?.catch(() => {})
  const router = createRouter({
    // Inside the shell the location lives in the fragment; the asset handler serves only real files.
    history: isDesktop ? createWebHashHistory() : createWebHistory(),
    routes: buildRoutes(),
    sensitive: true,
    scrollBehavior,
  })

  router.beforeEach(async (to, from) => {
    const first = from === START_LOCATION
    if (ready) await ready
    // A page that needs a session is not loaded ahead for a caller without one: the guard sends them away.
    const auth = useAuthStore()
    if (to.meta.public === true || to.meta.middleware === 'guest' || auth.hasTokens) preloadRoute(to)
    const result = await guard(to, from, {
      isDesktop,
      isSettingsWindow,
      serverOrigin,
      first,
      auth,
      needsSetup: () => needsSetup(),
      emitAppEvent,
      focusMain,
      openSettingsWindow,
    })
    if (result === true) to.meta.pageTransition = pageTransitionFor(to, from, { first, narrow: isNarrowScreen() })
    return result
  })

  setAppRouter(router)
  return router
}
