import type { Permission, ProjectRole } from '@quillbank/contract'
import type { Store } from './store.ts'
import type { ClientRec } from '../areas/clients/state.ts'
import type { MembershipRec } from '../areas/companies/state.ts'
import type { ProjectRec } from '../areas/projects/state.ts'

/** Every permission string, in the catalogue's order, with its label and group. */
export const PERMISSION_CATALOGUE: { key: Permission; label: string; group: string }[] = [
  { key: 'projects.read', label: 'View projects', group: 'Projects' },
  { key: 'projects.write', label: 'Create and edit projects', group: 'Projects' },
  { key: 'projects.issues', label: 'Write issues', group: 'Projects' },
  { key: 'projects.ci', label: 'Run and cancel workflows', group: 'Projects' },
  { key: 'clients.read', label: 'View clients', group: 'Clients' },
  { key: 'clients.write', label: 'Create and edit clients', group: 'Clients' },
  { key: 'clients.owner_only', label: 'See owner-only clients', group: 'Clients' },
  { key: 'proposals.read', label: 'View proposals and the pipeline', group: 'Proposals' },
  { key: 'proposals.write', label: 'Edit proposals and the catalog', group: 'Proposals' },
  { key: 'users.manage', label: 'Manage the team', group: 'Team' },
  { key: 'roles.manage', label: 'Manage roles', group: 'Team' },
  { key: 'incidents.read', label: 'View incidents', group: 'Monitoring' },
  { key: 'incidents.ack', label: 'Acknowledge incidents', group: 'Monitoring' },
  { key: 'monitors.read', label: 'View status and monitors', group: 'Monitoring' },
  { key: 'monitors.write', label: 'Edit monitors', group: 'Monitoring' },
  { key: 'alerts.manage', label: 'Manage alert channels', group: 'Monitoring' },
  { key: 'maintenance.manage', label: 'Manage maintenance windows', group: 'Monitoring' },
  { key: 'servers.read', label: 'View servers', group: 'Servers' },
  { key: 'servers.manage', label: 'Manage servers and agents', group: 'Servers' },
  { key: 'scope.all', label: 'See every client and project', group: 'Access' },
]

export const ALL_PERMISSIONS: Permission[] = PERMISSION_CATALOGUE.map((p) => p.key)

/** Rank of a member without any role: junior to every role. */
export const NO_ROLE_RANK = 1000

/** What one user may do in one company. */
export interface Access {
  member: MembershipRec
  permissions: Set<Permission>
  rank: number
  isOwner: boolean
  /** Owner, or holds `clients.owner_only`: sees owner-only records, acts on every rank. */
  ownerHolder: boolean
  scopeAll: boolean
}

export function accessFor(store: Store, member: MembershipRec): Access {
  const roles = store.rolesOf(member)
  const permissions = new Set<Permission>()
  for (const r of roles) for (const p of r.permissions) permissions.add(p)
  const isOwner = roles.some((r) => r.name === 'Owner')
  return {
    member,
    permissions,
    rank: roles.length ? Math.min(...roles.map((r) => r.position)) : NO_ROLE_RANK,
    isOwner,
    ownerHolder: isOwner || permissions.has('clients.owner_only'),
    scopeAll: permissions.has('scope.all'),
  }
}

export function canSeeClient(a: Access, c: ClientRec): boolean {
  if (c.company_id !== a.member.company_id) return false
  // People an Owner-only client is shared with see it as its members do.
  if (c.owner_only && !a.ownerHolder) return sharedWith(a, c)
  return a.scopeAll || a.member.client_ids.includes(c.id)
}

function sharedWith(a: Access, c: ClientRec): boolean {
  return (c.shared_with ?? []).includes(a.member.user_id)
}

export function canSeeProject(store: Store, a: Access, p: ProjectRec): boolean {
  if (p.company_id !== a.member.company_id) return false
  const client = store.state.clients.find((c) => c.id === p.client_id)
  if (!a.ownerHolder) {
    if (p.owner_only) return false
    if (client?.owner_only) return sharedWith(a, client)
  }
  if (a.scopeAll) return true
  return a.member.project_ids.includes(p.id) || (client !== undefined && a.member.client_ids.includes(client.id))
}

export function projectRole(a: Access, projectId: string): ProjectRole {
  return a.member.project_roles[projectId] ?? (a.isOwner ? 'pm' : 'read')
}
