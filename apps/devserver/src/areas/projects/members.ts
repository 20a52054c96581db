// Who has direct access to a project or a client, and a member's scope as Team edits it.
import type { Member, ProjectRole, MemberScope } from '@quillbank/contract'
import type { CheckedMember } from './giteaModel.ts'

interface UserLike {
  id: string
  username: string
  full_name: string
  gitea_login: string
  disabled?: boolean
}

interface MembershipLike {
  company_id: string
  user_id: string
  client_ids: string[]
  project_ids: string[]
  project_roles: Record<string, ProjectRole>
}

export interface MembersInput<U extends UserLike> {
  users: readonly U[]
  memberships: readonly MembershipLike[]
  avatarUrl: (u: U) => string
}

const byName = (a: Member, b: Member) => (a.full_name || a.username).localeCompare(b.full_name || b.username)

function record(u: UserLike, avatar: string, role: ProjectRole | undefined): Member {
  return {
    id: u.id,
    username: u.username,
    full_name: u.full_name,
    avatar_url: avatar,
    gitea_login: u.gitea_login,
    ...(role ? { role } : {}),
  }
}

/** Members given the project itself, or a role in it. */
export function projectMembers<U extends UserLike>(input: MembersInput<U>, companyId: string, projectId: string): Member[] {
  const out: Member[] = []
  for (const m of input.memberships) {
    if (m.company_id !== companyId) continue
    if (!m.project_ids.includes(projectId) && m.project_roles[projectId] === undefined) continue
    const u = input.users.find((x) => x.id === m.user_id)
    if (u && !u.disabled) out.push(record(u, input.avatarUrl(u), m.project_roles[projectId]))
  }
  return out.sort(byName)
}

export function clientMembers<U extends UserLike>(input: MembersInput<U>, companyId: string, clientId: string): Member[] {
  const out: Member[] = []
  for (const m of input.memberships) {
    if (m.company_id !== companyId || !m.client_ids.includes(clientId)) continue
    const u = input.users.find((x) => x.id === m.user_id)
    if (u && !u.disabled) out.push(record(u, input.avatarUrl(u), undefined))
  }
  return out.sort(byName)
}

/** The access check's members: a missing role reads as read only. */
export const checkedMembers = (members: readonly Member[]): CheckedMember[] =>
  members.map((m) => ({ user_id: m.id, username: m.username, gitea_login: m.gitea_login, role: m.role ?? 'read' }))

export const scopeOf = (m: MembershipLike): MemberScope => ({
  client_ids: [...m.client_ids],
  project_ids: [...m.project_ids],
  project_roles: { ...m.project_roles },
})

const ROLES: ProjectRole[] = ['read', 'dev', 'qa', 'pm']

/** A scope body checked against the company's clients and projects; the first problem as "field: text". */
export function parseScope(
  b: Record<string, unknown>,
  known: { clients: Set<string>; projects: Set<string> },
): MemberScope | string {
  const ids = (key: 'client_ids' | 'project_ids', pool: Set<string>): string[] | string => {
    const v = b[key]
    if (!Array.isArray(v) || v.some((x) => typeof x !== 'string')) return `${key}: must be a list of ids`
    const bad = v.find((x) => !pool.has(x as string))
    return bad === undefined ? [...new Set(v as string[])] : `${key}: unknown id ${JSON.stringify(bad)}`
  }
  const clients = ids('client_ids', known.clients)
  if (typeof clients === 'string') return clients
  const projects = ids('project_ids', known.projects)
  if (typeof projects === 'string') return projects
  const roles = b['project_roles']
  if (roles === null || typeof roles !== 'object' || Array.isArray(roles)) return 'project_roles: must be an object'
  const out: Record<string, ProjectRole> = {}
  for (const [pid, role] of Object.entries(roles)) {
    if (!known.projects.has(pid)) return `project_roles: unknown project ${JSON.stringify(pid)}`
    if (!ROLES.includes(role as ProjectRole)) return `project_roles: use read, dev, qa or pm`
    out[pid] = role as ProjectRole
  }
  return { client_ids: clients, project_ids: projects, project_roles: out }
}
