// What each route needs: its frame, the check the guard runs, and how the page may lay itself out.
import type { RouteRecordRaw } from 'vue-router'

export interface PageTransition {
  name: 'page-push' | 'page-pop' | 'page-fade'
  mode: 'out-in'
}

export interface AppRouteMeta {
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

const perm = (permission: string): AppRouteMeta => ({ middleware: 'permission', permission, layoutWidth: 'wide' })
const auth: AppRouteMeta = { middleware: 'auth' }
const authLayout: AppRouteMeta = { layout: 'auth' }

/**
 * Metadata by route name (the page file's route path). A record also takes the entries of its ancestors' paths
 * (`/settings` for `/settings/team`), so children inherit even where no parent page file exists.
 */
export const ROUTE_META: Record<string, AppRouteMeta> = {
  '/': perm('projects.read'),
  '/[...all]': authLayout,
  '/change-password': { layout: 'auth', middleware: 'auth' },
  '/clients/': perm('clients.read'),
  '/clients/[id]': perm('clients.read'),
  '/connect': authLayout,
  '/error': authLayout,
  '/incidents': perm('incidents.read'),
  '/internal/': perm('scope.all'),
  '/invite': authLayout,
  '/login': { layout: 'auth', middleware: 'guest' },
  '/monitors/[id]': perm('monitors.read'),
  '/notifications': { middleware: 'auth', layoutWidth: 'wide' },
  '/onboarding': perm('proposals.read'),
  '/p': { layout: 'public' },
  '/projects/': perm('projects.read'),
  '/projects/[id]': perm('projects.read'),
  '/projects/[id]/labels': perm('projects.read'),
  '/proposals/': perm('proposals.read'),
  '/proposals/[id]': perm('proposals.read'),
  '/pulls/[repoId]/[number]': perm('projects.read'),
  '/reset-password': authLayout,
  '/servers': perm('servers.read'),
  '/services/[id]': perm('clients.read'),
  '/settings': { middleware: 'auth', layoutWidth: 'wide', settingsMode: true },
  '/settings/': auth,
  '/settings/about': auth,
  '/settings/alerts': perm('alerts.manage'),
  '/settings/catalog': perm('proposals.write'),
  '/settings/company': { middleware: 'permission', ownerOnly: true },
  '/settings/gitea/': perm('projects.read'),
  '/settings/gitea/callback': { ...perm('projects.read'), settingsShell: false },
  '/settings/instance': { siteAdmin: true },
  '/settings/maintenance': perm('maintenance.manage'),
  '/settings/notifications': auth,
  '/settings/profile': auth,
  '/settings/roles': perm('roles.manage'),
  '/settings/team': perm('users.manage'),
  '/setup': authLayout,
  '/sprints/[id]': perm('projects.read'),
  '/status': perm('monitors.read'),
  '/verify_email': authLayout,
  '/work': { middleware: 'auth', layoutWidth: 'wide' },
}

/** Routes that only send the user elsewhere. */
export const REDIRECTS: Record<string, string> = {
  '/profile': '/settings/profile',
  '/profile/edit': '/settings/profile',
}

/** `/projects/:id/board` → `/projects/[id]/board`, the form route names take. */
export function routeNameOfPath(path: string): string {
  return path
    .replace(/:(\w+)\(\.\*\)\*?/g, '[...$1]')
    .replace(/:(\w+)(\([^)]*\))?[?*+]?/g, '[$1]')
}

function joinPath(parent: string, child: string): string {
  if (child.startsWith('/')) return child
  if (child === '') return parent === '' ? '/' : parent
  return (parent.endsWith('/') ? parent : parent + '/') + child
}

/** The table's entries for a record: its ancestors' paths first, then its own name. */
export function metaFor(fullPath: string, name: string | undefined): AppRouteMeta {
  const asName = routeNameOfPath(fullPath)
  const segments = asName.split('/').filter(Boolean)
  let merged: AppRouteMeta = {}
  // Ancestors only: "/" (Home) is not a parent of anything.
  for (let i = 1; i < segments.length; i++) {
    const prefix = '/' + segments.slice(0, i).join('/')
    if (ROUTE_META[prefix]) merged = { ...merged, ...ROUTE_META[prefix] }
  }
  const own = ROUTE_META[name ?? ''] ?? ROUTE_META[asName]
  if (own) merged = { ...merged, ...own }
  return merged
}

/** Puts the table's metadata on the generated records; what a page declares itself wins. */
export function applyRouteMeta(routes: RouteRecordRaw[], parentPath = ''): RouteRecordRaw[] {
  return routes.map((r) => {
    const full = joinPath(parentPath, r.path)
    const name = typeof r.name === 'string' ? r.name : undefined
    const next = { ...r, meta: { ...metaFor(full, name), ...(r.meta ?? {}) } } as RouteRecordRaw
    if (r.children) (next as { children: RouteRecordRaw[] }).children = applyRouteMeta(r.children, full)
    return next
  })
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
