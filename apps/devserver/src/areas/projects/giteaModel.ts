// The Gitea behind the server: organisations, repositories with branches, boards with columns, labels, the
// rights of each account per repository. Plain data and functions, so every route reads one model.
import type { AccessCheckMember, ProjectRole } from '@quillbank/contract'

export type Level = 'none' | 'read' | 'write' | 'admin'
export const UNITS = ['code', 'issues', 'pulls', 'projects', 'actions'] as const
export type Unit = (typeof UNITS)[number]

export interface GiteaRepoRec {
  full_name: string
  description: string
  private: boolean
  default_branch: string
  branches: string[]
  created_at: string
}

export interface GiteaColumnRec {
  id: number
  title: string
  color: string
  default: boolean
}

export interface GiteaBoardRec {
  id: number
  repo: string
  title: string
  columns: GiteaColumnRec[]
}

export interface GiteaLabelRec {
  id: number
  repo: string
  name: string
  color: string
}

/** An account's rights in one repository: per unit, or one level for all when `units` is null. */
export interface GiteaRightRec {
  login: string
  repo: string
  level: Level
  units: Partial<Record<Unit, Level>> | null
}

export interface GiteaModel {
  orgs: string[]
  repos: GiteaRepoRec[]
  boards: GiteaBoardRec[]
  labels: GiteaLabelRec[]
  rights: GiteaRightRec[]
  /** The server's token can read repository permissions. */
  permissions_readable: boolean
  /** Gitea reports rights per unit; older versions give one level per repository. */
  unit_rights: boolean
  next_id: number
}

export function emptyGitea(): GiteaModel {
  return { orgs: [], repos: [], boards: [], labels: [], rights: [], permissions_readable: true, unit_rights: true, next_id: 1 }
}

const nextId = (g: GiteaModel) => g.next_id++

export const repoOf = (g: GiteaModel, fullName: string) => g.repos.find((r) => r.full_name === fullName)

/** Lower-case, runs outside a-z0-9 as "-", at most 100 characters; "project" when nothing is left. */
export function repoSlug(name: string): string {
  const s = name
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '')
    .slice(0, 100)
    .replace(/-+$/, '')
  return s || 'project'
}

export function addRepo(g: GiteaModel, fullName: string, extra: Partial<Omit<GiteaRepoRec, 'full_name'>> = {}): GiteaRepoRec {
  const owner = fullName.split('/')[0]!
  if (!g.orgs.includes(owner)) g.orgs.push(owner)
  const rec: GiteaRepoRec = {
    full_name: fullName,
    description: '',
    private: true,
    default_branch: 'main',
    branches: ['main'],
    created_at: new Date(0).toISOString(),
    ...extra,
  }
  if (!rec.branches.includes(rec.default_branch)) rec.branches.unshift(rec.default_branch)
  g.repos.push(rec)
  return rec
}

/** A new private repository in the org, named after the project; a taken name gets "-2", "-3"… */
export function createRepoFor(g: GiteaModel, org: string, projectName: string, at: string): GiteaRepoRec {
  const slug = repoSlug(projectName)
  let full = `${org}/${slug}`
  for (let n = 2; repoOf(g, full); n++) full = `${org}/${slug}-${n}`
  return addRepo(g, full, { created_at: at })
}

export type BoardTemplate = 'scrum' | 'kanban'

const TEMPLATE_COLUMNS: Record<BoardTemplate, [string, string][]> = {
  scrum: [
    ['Backlog', '#a1a1aa'],
    ['Sprint Backlog', '#6366f1'],
    ['In Progress', '#f59e0b'],
    ['In Review', '#8b5cf6'],
    ['QA', '#10b981'],
    ['Done', '#22c55e'],
  ],
  kanban: [
    ['Backlog', '#a1a1aa'],
    ['To Do', '#6366f1'],
    ['In Progress', '#f59e0b'],
    ['In Review', '#8b5cf6'],
    ['Done', '#22c55e'],
  ],
}

export function addBoard(g: GiteaModel, repo: string, template: BoardTemplate | 'blank', title?: string): GiteaBoardRec {
  const cols = template === 'blank' ? [] : TEMPLATE_COLUMNS[template]
  const board: GiteaBoardRec = {
    id: nextId(g),
    repo,
    title: title ?? (template === 'kanban' ? 'Kanban' : template === 'scrum' ? 'Scrum' : 'Board'),
    columns: cols.map(([t, color], i) => ({ id: nextId(g), title: t, color, default: i === 0 })),
  }
  g.boards.push(board)
  return board
}

/** The boards of a repository no project links yet; linked ones keep theirs in the boards area. */
export const boardsOf = (g: GiteaModel, repo: string) => g.boards.filter((b) => b.repo === repo)

export function dropBoards(g: GiteaModel, repo: string): void {
  g.boards = g.boards.filter((b) => b.repo !== repo)
}

export function addLabel(g: GiteaModel, repo: string, name: string, color: string): GiteaLabelRec {
  const l = { id: nextId(g), repo, name, color: color.replace(/^#/, '') }
  g.labels.push(l)
  return l
}

/** A repository's labels as Gitea lists them. */
export const labelsOf = (g: GiteaModel, repo: string): { id: number; name: string; color: string }[] =>
  g.labels.filter((l) => l.repo === repo).map(({ id, name, color }) => ({ id, name, color }))

/** Adds the labels the repository does not have by name yet. */
export function addLabels(g: GiteaModel, repo: string, labels: readonly { name: string; color: string }[]): void {
  for (const l of labels) if (!g.labels.some((x) => x.repo === repo && x.name === l.name)) addLabel(g, repo, l.name, l.color)
}

export function setRights(
  g: GiteaModel,
  login: string,
  repo: string,
  level: Level,
  units: Partial<Record<Unit, Level>> | null = null,
): void {
  g.rights = g.rights.filter((r) => !(r.login === login && r.repo === repo))
  g.rights.push({ login: login.toLowerCase(), repo, level, units })
}

const RANK: Record<Level, number> = { none: 0, read: 1, write: 2, admin: 3 }
const atLeast = (have: Level, need: Level) => RANK[have] >= RANK[need]

/** What a project role needs in each unit. */
const NEEDS: Record<ProjectRole, [Unit, string][]> = {
  read: [],
  dev: [
    ['code', 'dev_needs_code_write'],
    ['issues', 'needs_issue_write'],
    ['projects', 'needs_projects_write'],
  ],
  qa: [['issues', 'needs_issue_write']],
  pm: [
    ['issues', 'needs_issue_write'],
    ['projects', 'needs_projects_write'],
  ],
}

export interface CheckedMember {
  user_id: string
  username: string
  gitea_login: string
  role: ProjectRole
}

/** Each member's role against their rights in each repository of the project. */
export function accessCheck(g: GiteaModel, members: readonly CheckedMember[], repos: readonly string[]): AccessCheckMember[] {
  return members.map((m) => ({
    user_id: m.user_id,
    username: m.username,
    role: m.role,
    repos: repos.map((full) => {
      if (!m.gitea_login) return { full_name: full, problems: ['no_gitea_login'], units: {} }
      const right = g.rights.find((r) => r.login === m.gitea_login.toLowerCase() && r.repo === full)
      const units0 = g.unit_rights ? (right?.units ?? {}) : null
      const level = (u: Unit): Level => units0?.[u] ?? right?.level ?? 'none'
      const problems = NEEDS[m.role].filter(([u]) => !atLeast(level(u), 'write')).map(([, code]) => code)
      if (right && UNITS.some((u) => level(u) === 'admin')) problems.push('info_gitea_admin_rights')
      const units: Record<string, Level> = units0 ? Object.fromEntries(UNITS.map((u) => [u, level(u)])) : {}
      return { full_name: full, problems, units }
    }),
  }))
}
