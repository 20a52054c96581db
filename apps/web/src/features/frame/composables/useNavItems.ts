// The app's destinations, as the sidebar, the tab bar, the "More" sheet and the palette show them.
import { computed } from 'vue'
import { useAuthStore } from '@/features/session'

export type NavKey = 'home' | 'status' | 'clients' | 'incidents' | 'servers' | 'work' | 'projects' | 'internal' | 'pipeline'

export interface NavItem {
  key: NavKey | 'inbox' | 'settings'
  label: string
  path: string
  /** Further paths on which the item counts as active. */
  extraPaths?: string[]
  permission?: string
  needsClientAccess?: boolean
}

export const NAV_ITEMS: readonly NavItem[] = [
  { key: 'home', label: 'Home', path: '/', permission: 'projects.read', needsClientAccess: true },
  { key: 'status', label: 'Status', path: '/status', permission: 'monitors.read' },
  { key: 'clients', label: 'Clients', path: '/clients', permission: 'clients.read', needsClientAccess: true },
  { key: 'incidents', label: 'Incidents', path: '/incidents', permission: 'incidents.read' },
  { key: 'servers', label: 'Servers', path: '/servers', permission: 'servers.read', needsClientAccess: true },
  { key: 'work', label: 'My work', path: '/work' },
  { key: 'projects', label: 'Projects', path: '/projects', permission: 'projects.read' },
  { key: 'internal', label: 'Internal', path: '/internal', permission: 'scope.all' },
  { key: 'pipeline', label: 'Pipeline', path: '/onboarding', extraPaths: ['/proposals'], permission: 'proposals.read' },
]

export const INBOX_ITEM: NavItem = { key: 'inbox', label: 'Inbox', path: '/notifications' }
export const SETTINGS_ITEM: NavItem = { key: 'settings', label: 'Settings', path: '/settings' }

export interface NavAccess {
  can(permission: string): boolean
  hasClientAccess: boolean
}

export function visibleNavItems(access: NavAccess, items: readonly NavItem[] = NAV_ITEMS): NavItem[] {
  return items.filter((i) => (!i.permission || access.can(i.permission)) && (!i.needsClientAccess || access.hasClientAccess))
}

/** On its path or one of its extra paths, or below one of them; "/" only on exactly "/". */
export function pathMatches(base: string, path: string): boolean {
  if (base === '/') return path === '/'
  return path === base || path.startsWith(base + '/')
}

export function isNavActive(item: Pick<NavItem, 'path' | 'extraPaths'>, path: string): boolean {
  return [item.path, ...(item.extraPaths ?? [])].some((p) => pathMatches(p, path))
}

export function useNavItems() {
  const auth = useAuthStore()
  const items = computed(() => visibleNavItems(auth))
  const byKey = (key: NavKey) => computed(() => items.value.find((i) => i.key === key))
  /** Home, or My work where Home is hidden. */
  const homeItem = computed(() => items.value.find((i) => i.key === 'home') ?? items.value.find((i) => i.key === 'work'))
  return { items, homeItem, byKey }
}
