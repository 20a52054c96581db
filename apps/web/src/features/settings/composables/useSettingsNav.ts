// The sections of Settings, filtered to what the user may open.
import { computed } from 'vue'
import { useAuthStore } from '@/features/session'
import { pathMatches } from '@/features/frame'

export interface SettingsNavItem {
  label: string
  path: string
  extraPaths?: string[]
  permission?: string
  ownerOnly?: boolean
  siteAdmin?: boolean
}

export interface SettingsNavSection {
  id: string
  /** Absent: no heading, the section is set apart by a rule. */
  heading?: string
  items: SettingsNavItem[]
}

export const SETTINGS_NAV: readonly SettingsNavSection[] = [
  {
    id: 'account',
    heading: 'Account',
    items: [
      { label: 'Profile', path: '/settings/profile' },
      { label: 'Notifications', path: '/settings/notifications' },
      { label: 'Gitea', path: '/settings/gitea', permission: 'projects.read' },
    ],
  },
  {
    id: 'company',
    heading: 'Company',
    items: [
      { label: 'General', path: '/settings/company', ownerOnly: true },
      { label: 'Team', path: '/settings/team', permission: 'users.manage' },
      { label: 'Roles', path: '/settings/roles', permission: 'roles.manage' },
      { label: 'Alerts', path: '/settings/alerts', permission: 'alerts.manage' },
      { label: 'Maintenance', path: '/settings/maintenance', permission: 'maintenance.manage' },
      { label: 'Catalog', path: '/settings/catalog', permission: 'proposals.write' },
    ],
  },
  {
    id: 'system',
    items: [
      { label: 'Instance', path: '/settings/instance', siteAdmin: true },
      { label: 'About', path: '/settings/about' },
    ],
  },
]

export interface SettingsAccess {
  can(permission: string): boolean
  isOwner: boolean
  user: { is_site_admin?: boolean } | null
}

export function settingsNav(
  access: SettingsAccess,
  sections: readonly SettingsNavSection[] = SETTINGS_NAV,
): SettingsNavSection[] {
  const allowed = (i: SettingsNavItem) =>
    (!i.permission || access.can(i.permission)) &&
    (!i.ownerOnly || access.isOwner) &&
    (!i.siteAdmin || access.user?.is_site_admin === true)
  return sections.map((s) => ({ ...s, items: s.items.filter(allowed) })).filter((s) => s.items.length > 0)
}

export function isSettingsItemActive(item: Pick<SettingsNavItem, 'path' | 'extraPaths'>, path: string): boolean {
  return [item.path, ...(item.extraPaths ?? [])].some((p) => pathMatches(p, path))
}

export function useSettingsNav() {
  const auth = useAuthStore()
  const sections = computed(() => settingsNav(auth))
  return { sections, isActive: isSettingsItemActive }
}
