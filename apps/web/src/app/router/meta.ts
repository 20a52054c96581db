// What a route needs. Each page file declares its own with `definePage({ meta })`; a child record inherits its
// parent's through the router's meta merge. A page that declares no access needs a signed-in user.
import type { RouteRecordRaw } from 'vue-router'

export interface PageTransition {
  name: 'page-push' | 'page-pop' | 'page-fade'
  mode: 'out-in'
}

export interface AppRouteMeta {
  /** Reachable without a session. Pages that say nothing are not. */
  public?: boolean
  layout?: 'auth' | 'public' | 'default'
  middleware?: 'auth' | 'guest' | 'permission'
  permission?: string
  ownerOnly?: boolean
  siteAdmin?: boolean
  settingsMode?: boolean
  settingsShell?: boolean
  layoutWidth?: 'wide'
  pageTransition?: PageTransition | false
}

declare module 'vue-router' {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type
  interface RouteMeta extends AppRouteMeta {}
}

/** Routes that only send the user elsewhere. */
export const REDIRECTS: Record<string, string> = {
  '/profile': '/settings/profile',
  '/profile/edit': '/settings/profile',
}

function joinPath(parent: string, child: string): string {
  if (child.startsWith('/')) return child
  if (child === '') return parent === '' ? '/' : parent
  return (parent.endsWith('/') ? parent : parent + '/') + child
}

/** Adds the redirect records that no page file provides. */
export function withRedirects(routes: RouteRecordRaw[]): RouteRecordRaw[] {
  const paths = new Set<string>()
  const walk = (list: RouteRecordRaw[], parent: string) => {
    for (const r of list) {
      const full = joinPath(parent, r.path)
      paths.add(full)
      if (r.children) walk(r.children, full)
    }
  }
  walk(routes, '')
  const extra: RouteRecordRaw[] = Object.entries(REDIRECTS)
    .filter(([from]) => !paths.has(from))
    .map(([from, to]) => ({ path: from, redirect: to }))
  return [...extra, ...routes]
}
