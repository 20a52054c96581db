import { describe, expect, it } from 'vitest'
import { isNavActive, visibleNavItems } from '@/features/frame/composables/useNavItems'
import { settingsNav } from '@/features/settings/composables/useSettingsNav'

const access = (perms: string[], clientAccess = true) => ({
  can: (p: string) => perms.includes(p),
  hasClientAccess: clientAccess,
})
const ALL = ['projects.read', 'monitors.read', 'clients.read', 'incidents.read', 'servers.read', 'scope.all', 'proposals.read']

describe('navigation items', () => {
  it('shows everything in order to a user who holds every permission', () => {
    expect(visibleNavItems(access(ALL)).map((i) => i.label)).toEqual([
      'Home',
      'Status',
      'Clients',
      'Incidents',
      'Servers',
      'My work',
      'Projects',
      'Internal',
      'Pipeline',
    ])
  })

  it('hides Home, Clients and Servers without client access, so My work comes first', () => {
    const labels = visibleNavItems(access(ALL, false)).map((i) => i.label)
    expect(labels).not.toContain('Home')
    expect(labels).not.toContain('Clients')
    expect(labels).not.toContain('Servers')
    expect(labels.filter((l) => ['Home', 'My work'].includes(l))[0]).toBe('My work')
  })

  it('hides items whose permission is missing', () => {
    expect(visibleNavItems(access([])).map((i) => i.label)).toEqual(['My work'])
  })

  it.each([
    ['/', '/', true],
    ['/', '/projects', false],
    ['/clients', '/clients', true],
    ['/clients', '/clients/42', true],
    ['/clients', '/clientsx', false],
    ['/onboarding', '/proposals/7', true],
    ['/onboarding', '/proposals', true],
  ])('item %s on %s: %s', (path, current, active) => {
    const extraPaths = path === '/onboarding' ? ['/proposals'] : undefined
    expect(isNavActive({ path, extraPaths }, current)).toBe(active)
  })
})

describe('settings navigation', () => {
  const nav = (perms: string[], owner = false, admin = false) =>
    settingsNav({ can: (p) => perms.includes(p), isOwner: owner, user: { is_site_admin: admin } }).map((s) => [
      s.heading ?? '—',
      s.items.map((i) => i.label),
    ])

  it('gives an owner and site administrator every item', () => {
    expect(
      nav(
        ['projects.read', 'users.manage', 'roles.manage', 'alerts.manage', 'maintenance.manage', 'proposals.write'],
        true,
        true,
      ),
    ).toEqual([
      ['Account', ['Profile', 'Notifications', 'Gitea']],
      ['Company', ['General', 'Team', 'Roles', 'Alerts', 'Maintenance', 'Catalog']],
      ['—', ['Instance', 'About']],
    ])
  })

  it('drops an empty section and the items a member may not open', () => {
    expect(nav([])).toEqual([
      ['Account', ['Profile', 'Notifications']],
      ['—', ['About']],
    ])
    expect(nav(['users.manage'])).toEqual([
      ['Account', ['Profile', 'Notifications']],
      ['Company', ['Team']],
      ['—', ['About']],
    ])
  })
})
