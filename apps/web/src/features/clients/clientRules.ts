// What the client screens decide, as plain functions: filters, the health dot, tabs and confirmation texts.
import type { ClientServiceSummary, ClientStatus, HealthState, CompanyMember, Role } from '@quillbank/contract'
import { countText, serviceRollup, worstState } from './health'

export const CLIENT_STATUSES: readonly ClientStatus[] = ['active', 'prospect', 'paused', 'archived']
export const STATUS_LABELS: Record<ClientStatus, string> = {
  active: 'Active',
  prospect: 'Prospect',
  paused: 'Paused',
  archived: 'Archived',
}

export type StatusFilter = 'active' | 'paused' | 'archived' | 'all'
export const STATUS_FILTERS: readonly { value: StatusFilter; label: string }[] = [
  { value: 'active', label: 'Active' },
  { value: 'paused', label: 'Paused' },
  { value: 'archived', label: 'Archived' },
  { value: 'all', label: 'All' },
]

/** The URL's `status`; anything unknown reads as the default. */
export function readStatusFilter(raw: unknown): StatusFilter {
  const v = typeof raw === 'string' ? raw : ''
  return STATUS_FILTERS.some((f) => f.value === v) ? (v as StatusFilter) : 'active'
}

/** The list query for the URL: defaults are left out. */
export function listUrlQuery(search: string, status: StatusFilter): Record<string, string> {
  const q: Record<string, string> = {}
  const s = search.trim()
  if (s) q.search = s
  if (status !== 'active') q.status = status
  return q
}

/** What the server is asked for: "All" sends no status. */
export function listApiQuery(search: string, status: StatusFilter): { search?: string; status?: ClientStatus } {
  return { search: search.trim() || undefined, status: status === 'all' ? undefined : status }
}

/** The client's dot on its page: not active is paused, else the worst service, else pending. */
export function clientHealth(
  status: ClientStatus,
  services: readonly Pick<ClientServiceSummary, 'worst_state' | 'agent_state'>[],
): HealthState {
  if (status !== 'active') return 'paused'
  if (services.length === 0) return 'pending'
  return worstState(services.map(serviceRollup)) ?? 'pending'
}

export type ClientTab =
  'onboarding' | 'services' | 'projects' | 'board' | 'sprints' | 'proposals' | 'incidents' | 'alerts' | 'details'
export const CLIENT_TABS: readonly ClientTab[] = [
  'onboarding',
  'services',
  'projects',
  'board',
  'sprints',
  'proposals',
  'incidents',
  'alerts',
  'details',
]

/** The URL's `tab`, or null when it names none. */
export function readTab(raw: unknown): ClientTab | null {
  return typeof raw === 'string' && (CLIENT_TABS as readonly string[]).includes(raw) ? (raw as ClientTab) : null
}

export function onboardingAvailable(canReadProposals: boolean, prospect: boolean, openItems: number): boolean {
  return canReadProposals && (prospect || openItems > 0)
}

/** The tab shown, from the one chosen and what the client offers. */
export function resolveTab(chosen: ClientTab | null, prospect: boolean, onboarding: boolean): ClientTab {
  const usable = chosen !== null && (chosen !== 'onboarding' || onboarding)
  if (prospect) {
    if (usable && (chosen === 'onboarding' || chosen === 'proposals' || chosen === 'details')) return chosen
    return onboarding ? 'onboarding' : 'details'
  }
  return usable ? chosen : 'services'
}

export interface TabAccess {
  can(permission: string): boolean
}

export interface TabEntry {
  key: ClientTab
  label: string
  /** A count after the label; `destructive` draws it in the warning colour. */
  count?: number
  destructive?: boolean
}

/**
 * The tabs offered, in order. `present` names the tabs whose content exists in this build
 * (a tab whose screen has not landed is left out rather than shown empty).
 */
export function clientTabs(
  access: TabAccess,
  c: { prospect: boolean; onboarding: boolean; openItems: number; projects: number; openIncidents: number },
  present: (tab: ClientTab) => boolean = () => true,
): TabEntry[] {
  const full = !c.prospect
  const rows: (TabEntry & { when: boolean })[] = [
    { key: 'onboarding', label: 'Onboarding', when: c.onboarding, count: full && c.openItems > 0 ? c.openItems : undefined },
    { key: 'services', label: 'Services', when: full },
    {
      key: 'projects',
      label: 'Projects',
      when: full && access.can('projects.read'),
      count: c.projects > 0 ? c.projects : undefined,
    },
    { key: 'board', label: 'Board', when: full && access.can('projects.read') },
    { key: 'sprints', label: 'Sprints', when: full && access.can('projects.read') },
    { key: 'proposals', label: 'Proposals', when: access.can('proposals.read') },
    {
      key: 'incidents',
      label: 'Incidents',
      when: full && access.can('incidents.read'),
      count: c.openIncidents > 0 ? c.openIncidents : undefined,
      destructive: true,
    },
    { key: 'alerts', label: 'Alerts', when: full && access.can('alerts.manage') },
    { key: 'details', label: 'Details', when: true },
  ]
  return rows.filter((r) => r.when && present(r.key)).map(({ when: _when, ...tab }) => tab)
}

/** The body of the delete confirmation. */
export function deleteClientText(name: string, services: readonly Pick<ClientServiceSummary, 'monitors_total'>[]): string {
  const monitors = services.reduce((sum, s) => sum + (s.monitors_total || 0), 0)
  return `Deletes ${name}, its ${countText(services.length, 'service', 'services')} and ${countText(monitors, 'monitor', 'monitors')}. Check history is lost.`
}

/** The body of the "Convert to client" confirmation. */
export function convertClientText(name: string, openItems: number): string {
  let text = `${name} becomes an active client and leaves Onboarding. `
  if (openItems === 1) text += '1 checklist item is still open. '
  else if (openItems > 1) text += `${openItems} checklist items are still open. `
  return text
}

/** "Convert to client" is the primary button when the newest proposal was accepted. */
export function convertIsPrimary(proposals: readonly { created_at: string; status: string }[]): boolean {
  let newest: { created_at: string; status: string } | null = null
  for (const p of proposals) if (!newest || p.created_at > newest.created_at) newest = p
  return newest?.status === 'accepted'
}

/** Members the client may be shared with: active, and holding no role that already sees Owner-only clients. */
export function shareCandidates(
  members: readonly CompanyMember[],
  roles: readonly Pick<Role, 'id' | 'name' | 'permissions' | 'is_system'>[],
): CompanyMember[] {
  const privileged = new Set(
    roles.filter((r) => r.permissions.includes('clients.owner_only') || r.name === 'Owner').map((r) => r.id),
  )
  return members.filter((m) => !m.disabled && !m.roles.some((r) => privileged.has(r.id) || r.name === 'Owner'))
}

export function sameSet(a: readonly string[], b: readonly string[]): boolean {
  const x = new Set(a)
  const y = new Set(b)
  if (x.size !== y.size) return false
  for (const v of x) if (!y.has(v)) return false
  return true
}

/** Open incidents first, then the newest start first. */
export function sortIncidents<I extends { resolved_at: string | null; started_at: string }>(list: readonly I[]): I[] {
  return [...list].sort(
    (a, b) =>
      Number(a.resolved_at !== null) - Number(b.resolved_at !== null) || Date.parse(b.started_at) - Date.parse(a.started_at),
  )
}
