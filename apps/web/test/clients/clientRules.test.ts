import { describe, expect, it } from 'vitest'
import type { ClientServiceSummary, CompanyMember } from '@quillbank/contract'
import {
  clientHealth,
  clientTabs,
  convertClientText,
  convertIsPrimary,
  deleteClientText,
  listApiQuery,
  listUrlQuery,
  readStatusFilter,
  readTab,
  resolveTab,
  sameSet,
  shareCandidates,
  type ClientTab,
} from '@/features/clients/clientRules'
import { monitorSummary, serviceRollup, serviceSummary, worstState } from '@/features/clients/health'

const svc = (over: Partial<ClientServiceSummary> = {}): ClientServiceSummary => ({
  id: 's',
  name: 'Site',
  kind: 'website',
  target: 'https://x.test',
  monitors_total: 1,
  monitors_down: 0,
  worst_state: 'up',
  agent_state: null,
  ...over,
})

describe('the tab shown', () => {
  // chosen, prospect, onboarding available → tab
  const cases: [ClientTab | null, boolean, boolean, ClientTab][] = [
    ['projects', true, true, 'onboarding'],
    ['projects', true, false, 'details'],
    ['proposals', true, false, 'proposals'],
    ['details', true, true, 'details'],
    ['onboarding', true, false, 'details'],
    [null, true, true, 'onboarding'],
    ['onboarding', false, false, 'services'],
    ['onboarding', false, true, 'onboarding'],
    ['board', false, false, 'board'],
    [null, false, false, 'services'],
  ]
  it.each(cases)('tab=%s on prospect=%s with onboarding=%s shows %s', (chosen, prospect, onboarding, want) => {
    expect(resolveTab(chosen, prospect, onboarding)).toBe(want)
  })

  it('ignores unknown tab values in the URL', () => {
    expect(readTab('nope')).toBeNull()
    expect(readTab(['board'])).toBeNull()
    expect(readTab('sprints')).toBe('sprints')
  })
})

describe('the tabs offered', () => {
  const can = (perms: string[]) => ({ can: (p: string) => perms.includes(p) })
  const ALL = ['projects.read', 'proposals.read', 'incidents.read', 'alerts.manage']

  it('gives a prospect only Onboarding, Proposals and Details', () => {
    const tabs = clientTabs(can(ALL), { prospect: true, onboarding: true, openItems: 3, projects: 2, openIncidents: 1 })
    expect(tabs.map((t) => t.key)).toEqual(['onboarding', 'proposals', 'details'])
    expect(tabs[0].count).toBeUndefined()
  })

  it('counts open items, projects and open incidents on a client, and drops tabs whose screen is absent', () => {
    const tabs = clientTabs(
      can(ALL),
      { prospect: false, onboarding: true, openItems: 2, projects: 3, openIncidents: 0 },
      (t) => t !== 'alerts',
    )
    expect(tabs.map((t) => [t.key, t.count])).toEqual([
      ['onboarding', 2],
      ['services', undefined],
      ['projects', 3],
      ['board', undefined],
      ['sprints', undefined],
      ['proposals', undefined],
      ['incidents', undefined],
      ['details', undefined],
    ])
  })

  it('leaves Details alone for a user with no other permission', () => {
    expect(
      clientTabs(can([]), { prospect: false, onboarding: false, openItems: 0, projects: 0, openIncidents: 0 }).map((t) => t.key),
    ).toEqual(['services', 'details'])
  })
})

describe('health', () => {
  it.each([
    ['no services → pending', 'active', [], 'pending'],
    ['paused whatever the services say', 'paused', [svc({ worst_state: 'down' })], 'paused'],
    ['prospect reads as paused', 'prospect', [], 'paused'],
    ['worst service wins', 'active', [svc(), svc({ worst_state: 'warning' }), svc({ worst_state: 'down' })], 'down'],
    ['an offline agent counts as down', 'active', [svc({ worst_state: 'up', agent_state: 'offline' })], 'down'],
    ['unmonitored services only → pending', 'active', [svc({ worst_state: null })], 'pending'],
  ] as const)('%s', (_name, status, services, want) => {
    expect(clientHealth(status, services)).toBe(want)
  })

  it('takes the worst-first order and ignores empty entries', () => {
    expect(worstState([null, 'up', 'paused', 'pending'])).toBe('pending')
    expect(worstState([undefined, null])).toBeNull()
    expect(serviceRollup(svc({ worst_state: null, agent_state: null }))).toBeNull()
  })

  it.each([
    [0, 0, 'No monitors'],
    [1, 0, '1 monitor'],
    [4, 0, '4 monitors'],
    [4, 1, '1 of 4 down'],
  ])('monitor summary of %i total, %i down: %s', (total, down, want) => {
    expect(monitorSummary(total, down)).toBe(want)
  })

  it('adds the agent text to the service summary', () => {
    expect(serviceSummary(svc({ monitors_total: 2, agent_state: 'online' }))).toBe('2 monitors · Agent online')
    expect(serviceSummary(svc({ monitors_total: 0, agent_state: 'pending' }))).toBe('Agent waiting for first report')
    expect(serviceSummary(svc({ monitors_total: 3, monitors_down: 2 }))).toBe('2 of 3 down')
  })
})

describe('confirmation texts', () => {
  it.each([
    [[svc({ monitors_total: 1 })], 'Deletes Acme, its 1 service and 1 monitor. Check history is lost.'],
    [[], 'Deletes Acme, its 0 services and 0 monitors. Check history is lost.'],
    [
      [svc({ monitors_total: 2 }), svc({ monitors_total: 3 })],
      'Deletes Acme, its 2 services and 5 monitors. Check history is lost.',
    ],
  ])('delete text %#', (services, want) => {
    expect(deleteClientText('Acme', services)).toBe(want)
  })

  it.each([
    [0, 'Acme becomes an active client and leaves Onboarding. '],
    [1, 'Acme becomes an active client and leaves Onboarding. 1 checklist item is still open. '],
    [3, 'Acme becomes an active client and leaves Onboarding. 3 checklist items are still open. '],
  ])('convert text with %i open items', (open, want) => {
    expect(convertClientText('Acme', open)).toBe(want)
  })

  it('makes Convert primary only when the newest proposal was accepted', () => {
    expect(convertIsPrimary([])).toBe(false)
    expect(
      convertIsPrimary([
        { created_at: '2026-01-02', status: 'accepted' },
        { created_at: '2026-01-01', status: 'declined' },
      ]),
    ).toBe(true)
    expect(
      convertIsPrimary([
        { created_at: '2026-01-01', status: 'accepted' },
        { created_at: '2026-01-03', status: 'sent' },
      ]),
    ).toBe(false)
  })
})

describe('list filters', () => {
  it('reads unknown statuses as active and keeps defaults out of the URL', () => {
    expect(readStatusFilter('prospect')).toBe('active')
    expect(readStatusFilter(undefined)).toBe('active')
    expect(readStatusFilter('all')).toBe('all')
    expect(listUrlQuery('  acme ', 'active')).toEqual({ search: 'acme' })
    expect(listUrlQuery('', 'paused')).toEqual({ status: 'paused' })
    expect(listApiQuery('', 'all')).toEqual({ search: undefined, status: undefined })
  })
})

describe('sharing', () => {
  const member = (id: string, roles: string[], disabled = false): CompanyMember => ({
    id,
    username: id,
    full_name: id.toUpperCase(),
    email: '',
    avatar_url: '',
    disabled,
    roles: roles.map((r) => ({ id: r, name: r === 'owner' ? 'Owner' : r, color: '#000000' })),
    rank: 10,
  })
  const roles = [
    { id: 'owner', name: 'Owner', permissions: [], is_system: true },
    { id: 'lead', name: 'Lead', permissions: ['clients.owner_only' as const], is_system: false },
    { id: 'dev', name: 'Developer', permissions: ['projects.read' as const], is_system: false },
  ]

  it('offers active members without a role that sees Owner-only clients anyway', () => {
    const members = [
      member('ann', ['owner']),
      member('bob', ['lead']),
      member('cat', ['dev']),
      member('dan', ['dev'], true),
      member('eve', []),
    ]
    expect(shareCandidates(members, roles).map((m) => m.id)).toEqual(['cat', 'eve'])
    // Without the roles list, a role named Owner still excludes its holder.
    expect(shareCandidates(members, []).map((m) => m.id)).toEqual(['bob', 'cat', 'eve'])
  })

  it('treats the same users in another order as unchanged', () => {
    expect(sameSet(['a', 'b'], ['b', 'a'])).toBe(true)
    expect(sameSet(['a'], ['a', 'b'])).toBe(false)
    expect(sameSet([], [])).toBe(true)
  })
})
