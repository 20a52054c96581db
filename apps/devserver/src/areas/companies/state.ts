import type { Company, Permission, ProjectRole, Role } from '@quillbank/contract'
import { ALL_PERMISSIONS } from '../../core/access.ts'
import type { Ctx } from '../../core/context.ts'
import { newId, sid } from '../../lib/ids.ts'
import type { Blob } from '../../lib/images.ts'

export interface CompanyRec extends Pick<Company, 'id' | 'name' | 'logo_updated_at'> {
  created_at: string
  logo: Blob | null
  cover_logo: Blob | null
  cover_logo_updated_at: string | null
  accent_color: string
}

export interface RoleRec extends Omit<Role, 'member_count'> {
  company_id: string
}

export interface MembershipRec {
  company_id: string
  user_id: string
  role_ids: string[]
  client_ids: string[]
  project_ids: string[]
  project_roles: Record<string, ProjectRole>
  joined_at: string
}

export interface CompaniesState {
  companies: CompanyRec[]
  roles: RoleRec[]
  memberships: MembershipRec[]
}

export const companiesState = (): CompaniesState => ({ companies: [], roles: [], memberships: [] })

const ROLE_DEFS: { key: string; name: string; color: string; permissions: Permission[]; system?: boolean }[] = [
  { key: 'owner', name: 'Owner', color: '#f59e0b', permissions: ALL_PERMISSIONS, system: true },
  {
    key: 'pm',
    name: 'Project manager',
    color: '#8b5cf6',
    permissions: [
      'projects.read',
      'projects.write',
      'projects.issues',
      'clients.read',
      'clients.write',
      'proposals.read',
      'proposals.write',
      'users.manage',
      'incidents.read',
      'incidents.ack',
      'monitors.read',
      'servers.read',
      'scope.all',
    ],
  },
  {
    key: 'dev',
    name: 'Developer',
    color: '#3b82f6',
    permissions: [
      'projects.read',
      'projects.write',
      'projects.issues',
      'projects.ci',
      'clients.read',
      'incidents.read',
      'incidents.ack',
      'monitors.read',
      'monitors.write',
      'servers.read',
      'servers.manage',
      'maintenance.manage',
    ],
  },
  {
    key: 'qa',
    name: 'QA',
    color: '#10b981',
    permissions: ['projects.read', 'projects.issues', 'clients.read', 'incidents.read', 'monitors.read'],
  },
  {
    key: 'read',
    name: 'Read only',
    color: '#a1a1aa',
    permissions: ['projects.read', 'clients.read', 'incidents.read', 'monitors.read'],
  },
]

/** The standard roles of a new company. */
export function companyRoles(companyId: string, idOf: (key: string) => string = (k) => sid(`${companyId}:role:${k}`)): RoleRec[] {
  return ROLE_DEFS.map((d, i) => ({
    id: idOf(d.key),
    company_id: companyId,
    name: d.name,
    color: d.color,
    permissions: [...d.permissions],
    gitea_team_id: null,
    position: i,
    is_system: d.system === true,
  }))
}

/** A new company with the standard roles and its own internal client; the creator becomes its Owner. */
export function createCompany(ctx: Ctx, name: string, ownerId: string): CompanyRec {
  const now = ctx.clock.iso()
  const company: CompanyRec = {
    id: newId(),
    name,
    created_at: now,
    logo: null,
    logo_updated_at: null,
    cover_logo: null,
    cover_logo_updated_at: null,
    accent_color: '',
  }
  const s = ctx.store.state
  s.companies.push(company)
  const roles = companyRoles(company.id, () => newId())
  s.roles.push(...roles)
  s.clients.push({
    id: newId(),
    company_id: company.id,
    name,
    legal_name: name,
    tax_id: '',
    email: '',
    phone: '',
    notes: '',
    status: 'active',
    account_owner_id: ownerId,
    owner_only: false,
    is_internal: true,
  })
  s.memberships.push({
    company_id: company.id,
    user_id: ownerId,
    role_ids: [roles.find((r) => r.is_system)!.id],
    client_ids: [],
    project_ids: [],
    project_roles: {},
    joined_at: now,
  })
  return company
}
