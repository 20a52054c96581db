import type { ProjectRole } from '@quillbank/contract'
import { DEMO_COMPANY, MS, SECOND_COMPANY, type Demo } from '../../demo.ts'
import { companyRoles, type CompaniesState, type MembershipRec } from './state.ts'

const LOGO_SVG = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64"><rect width="64" height="64" rx="14" fill="#1e1b4b"/><path d="M18 46V18h16a9 9 0 0 1 0 18h-6l12 10" fill="none" stroke="#f59e0b" stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/></svg>`

export function seed({ iso, ids }: Demo): Partial<CompaniesState> {
  const { DAY } = MS
  const { brightforge: bf, harbor: hl, user: uid, client: cid, project: pid, role } = ids
  const companies = [
    {
      id: bf,
      name: DEMO_COMPANY,
      created_at: iso(420 * DAY),
      logo: { type: 'image/svg+xml', data: Buffer.from(LOGO_SVG).toString('base64') },
      logo_updated_at: iso(300 * DAY),
      cover_logo: null,
      cover_logo_updated_at: null,
      accent_color: '#b45309',
    },
    {
      id: hl,
      name: SECOND_COMPANY,
      created_at: iso(90 * DAY),
      logo: null,
      logo_updated_at: null,
      cover_logo: null,
      cover_logo_updated_at: null,
      accent_color: '',
    },
  ]
  const rolesOn = (keys: string[], r: ProjectRole) => Object.fromEntries(keys.map((k) => [pid(k), r]))
  const member = (company: string, username: string, roleKey: string, extra: Partial<MembershipRec> = {}): MembershipRec => ({
    company_id: company,
    user_id: uid(username),
    role_ids: [role(company, roleKey)],
    client_ids: [],
    project_ids: [],
    project_roles: {},
    joined_at: iso(300 * DAY),
    ...extra,
  })
  const memberships = [
    member(bf, 'olivia', 'owner'),
    member(bf, 'paula', 'pm', {
      project_roles: rolesOn(
        ['acme-store', 'acme-app', 'greenleaf-portal', 'greenleaf-booking', 'bf-website', 'bf-design'],
        'pm',
      ),
    }),
    member(bf, 'dmitri', 'dev', {
      client_ids: [cid('acme'), cid('bf-internal')],
      project_ids: [pid('greenleaf-portal')],
      project_roles: rolesOn(['acme-store', 'acme-app', 'bf-website', 'bf-design', 'greenleaf-portal'], 'dev'),
    }),
    member(bf, 'priya', 'dev', {
      client_ids: [cid('greenleaf'), cid('bf-internal')],
      project_roles: rolesOn(['greenleaf-portal', 'greenleaf-booking', 'bf-design'], 'dev'),
    }),
    member(bf, 'quinn', 'qa', {
      client_ids: [cid('acme'), cid('greenleaf')],
      project_roles: rolesOn(['acme-store', 'acme-app', 'greenleaf-portal'], 'qa'),
    }),
    member(bf, 'rory', 'read', {
      client_ids: [cid('greenleaf')],
      project_ids: [pid('greenleaf-portal')],
      project_roles: rolesOn(['greenleaf-portal'], 'read'),
    }),
    member(bf, 'tara', 'dev', { client_ids: [cid('acme')], project_roles: rolesOn(['acme-store'], 'dev') }),
    member(bf, 'elliot', 'qa', { client_ids: [cid('acme')] }),
    member(bf, 'sofia', 'accounts', { client_ids: [cid('acme'), cid('greenleaf'), cid('solstice'), cid('vertex')] }),
    member(hl, 'admin', 'owner', { joined_at: iso(90 * DAY) }),
    member(hl, 'olivia', 'pm', { joined_at: iso(60 * DAY) }),
  ]

  // A demo-only role that may look after clients and nothing else.
  const accounts = {
    id: role(bf, 'accounts'),
    company_id: bf,
    name: 'Account manager',
    color: '#ec4899',
    permissions: ['clients.read' as const, 'clients.write' as const, 'proposals.read' as const],
    gitea_team_id: null,
    position: 5,
    is_system: false,
  }
  return { companies, roles: [...companyRoles(bf), accounts, ...companyRoles(hl)], memberships }
}
