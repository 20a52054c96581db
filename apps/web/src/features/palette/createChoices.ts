// What "New" offers, by permission, and the rules of its small menu.
import type { Project } from '@quillbank/contract'

export type CreateKey = 'issue' | 'internal-project' | 'client-project' | 'client'
export type CreateView = 'menu' | 'issue' | 'client-project'

export interface CreateChoice {
  key: CreateKey
  label: string
  hint: string
}

export interface CreateAccess {
  can(permission: string): boolean
  canWriteIssues: boolean
}

const CHOICES: readonly (CreateChoice & { allowed: (a: CreateAccess) => boolean })[] = [
  { key: 'issue', label: 'Issue', hint: 'In the open project, or pick a project', allowed: (a) => a.canWriteIssues },
  {
    key: 'internal-project',
    label: 'Internal project',
    hint: "This company's own work",
    allowed: (a) => a.can('projects.write') && a.can('scope.all'),
  },
  {
    key: 'client-project',
    label: 'Client project',
    hint: 'Pick a client',
    allowed: (a) => a.can('projects.write') && a.can('clients.read'),
  },
  { key: 'client', label: 'Client', hint: 'A company you work for', allowed: (a) => a.can('clients.write') },
]

/** `opens` says which forms this build can open; a choice whose form is missing is not offered. */
export function createChoices(access: CreateAccess, opens: (key: CreateKey) => boolean = () => true): CreateChoice[] {
  return CHOICES.filter((c) => c.allowed(access) && opens(c.key)).map(({ allowed: _allowed, ...c }) => c)
}

/** The forms behind each choice; a build without one leaves its choice out. */
export const CREATE_FORMS: Record<CreateKey, boolean> = {
  issue: true,
  'internal-project': true,
  'client-project': true,
  client: true,
}

export const offeredChoices = (access: CreateAccess) => createChoices(access, (k) => CREATE_FORMS[k])

export const VIEW_TITLES: Record<CreateView, string> = {
  menu: 'Create',
  issue: 'New issue',
  'client-project': 'New client project',
}

export interface MenuKey {
  key: string
  metaKey: boolean
  ctrlKey: boolean
  altKey: boolean
}

export type MenuKeyAction = { move: number } | { take: number } | null

/** Arrows move the focus (wrapping), digits take the numbered choice; only in the menu view and without modifiers. */
export function menuKey(e: MenuKey, view: CreateView, count: number, focused: number): MenuKeyAction {
  if (view !== 'menu' || e.metaKey || e.ctrlKey || e.altKey || count === 0) return null
  if (e.key === 'ArrowDown') return { move: (focused + 1 + count) % count }
  if (e.key === 'ArrowUp') return { move: (focused - 1 + count) % count }
  if (/^[1-4]$/.test(e.key)) {
    const n = Number(e.key) - 1
    return n < count ? { take: n } : null
  }
  return null
}

const projectText = (p: Pick<Project, 'name' | 'client_name'>) => `${p.name} ${p.client_name ?? ''}`.toLowerCase()

/** Projects a new issue can go into: a writable role and at least one repository. */
export function issueProjects<P extends Pick<Project, 'my_role' | 'repos'>>(projects: readonly P[]): P[] {
  return projects.filter((p) => (p.my_role ?? 'read') !== 'read' && p.repos.length > 0)
}

export function filterProjects<P extends Pick<Project, 'name' | 'client_name'>>(projects: readonly P[], query: string): P[] {
  const q = query.trim().toLowerCase()
  return q ? projects.filter((p) => projectText(p).includes(q)) : [...projects]
}

export function filterClients<C extends { name: string; is_internal?: boolean }>(clients: readonly C[], query: string): C[] {
  const q = query.trim().toLowerCase()
  return clients.filter((c) => !c.is_internal && (!q || c.name.toLowerCase().includes(q)))
}

/** Board columns a new issue may start in, for the caller's board role. */
export function offeredColumns<C extends { id: string | number; is_qa?: boolean; is_intake?: boolean }>(
  columns: readonly C[],
  role: string,
): C[] {
  if (role === 'dev') return [...columns]
  if (role === 'qa') {
    const qa = columns.filter((c) => c.is_qa)
    if (qa.length) return qa
  }
  return columns.filter((c) => c.is_intake)
}
