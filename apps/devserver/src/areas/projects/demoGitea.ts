// The demo agency's Gitea: its repositories (linked and not), boards, labels and everyone's rights,
// the projects' bot settings; and the scale fixture's repositories.
import type { Methodology, ProjectSettingsBody } from '@quillbank/contract'
import { QX_LABELS } from '@quillbank/contract'
import { addBoard, addLabels, addRepo, emptyGitea, setRights, type GiteaModel, type Level, type Unit } from './giteaModel.ts'

export interface SeedProject {
  id: string
  name: string
  methodology: Methodology
  company_id: string
  repos: { id: string; full_name: string }[]
  default_board?: { project_repo_id: string; board_id: string | number }
}

/** Repositories the server's Gitea token can read that no seeded project links. */
const UNLINKED: { full_name: string; description: string; private: boolean; boards: string[] }[] = [
  { full_name: 'acme/marketing-site', description: 'Campaign pages and the press kit.', private: false, boards: ['Marketing'] },
  { full_name: 'acme/storefront-admin', description: 'Back office for orders and returns.', private: true, boards: [] },
  { full_name: 'greenleaf/booking-widget', description: '', private: true, boards: [] },
  {
    full_name: 'nordic/warehouse-api',
    description: 'Stock levels and picking lists.',
    private: true,
    boards: ['Kanban', 'Bugs'],
  },
  { full_name: 'brightforge/handbook', description: 'How the studio works.', private: false, boards: [] },
]

const DESCRIPTIONS: Record<string, string> = {
  'acme/storefront': 'Headless shop front in Nuxt.',
  'acme/storefront-api': 'Orders, stock and payments.',
  'acme/mobile-app': 'The Acme Outdoor app for iOS and Android.',
  'greenleaf/patient-portal': 'Appointments and records for patients.',
  'nordic/tracking': 'Live shipment tracking.',
  'brightforge/website': 'brightforge.example',
  'brightforge/design-system': 'Tokens and components shared by client work.',
  'brightforge/ops': 'Deploy scripts, backups and runbooks.',
}

const EXTRA_BRANCHES: Record<string, string[]> = {
  'acme/storefront': ['develop', 'feature/klarna', 'fix/gift-card-balance'],
  'acme/storefront-api': ['develop', 'feature/rate-limit'],
  'greenleaf/patient-portal': ['release/2.4', 'fix/date-picker-focus'],
  'brightforge/website': ['case-study-greenleaf'],
}

/** Labels every seeded repository has besides the type and priority ones. */
export const PLAIN_LABELS: readonly { name: string; color: string }[] = [
  { name: 'frontend', color: '1d76db' },
  { name: 'backend', color: '5319e7' },
  { name: 'ux', color: 'e99695' },
  { name: 'needs-design', color: 'fef2c0' },
]

/** Repositories that have not had the type and priority labels added, as a fresh Gitea repository. */
const WITHOUT_QX: Record<string, readonly { name: string; color: string }[]> = {
  'brightforge/design-system': PLAIN_LABELS.slice(0, 2),
  'brightforge/ops': PLAIN_LABELS,
}

type Rights = Partial<Record<Unit, Level>>
const DEV: Rights = { code: 'write', issues: 'write', pulls: 'write', projects: 'write', actions: 'read' }
const PM: Rights = { code: 'read', issues: 'write', pulls: 'read', projects: 'write', actions: 'read' }
const QA: Rights = { code: 'read', issues: 'write', pulls: 'read', projects: 'read', actions: 'read' }
const ADMIN: Rights = { code: 'admin', issues: 'admin', pulls: 'admin', projects: 'admin', actions: 'admin' }

/** [login, repository owner or full name, rights]: later rows win. */
const RIGHTS: [string, string, Rights][] = [
  ['olivia', '*', ADMIN],
  ['paula', '*', PM],
  ['dmitri', 'acme', DEV],
  ['dmitri', 'brightforge', DEV],
  ['dmitri', 'greenleaf', DEV],
  // A developer who can only read the portal's code.
  ['dmitri', 'greenleaf/patient-portal', { ...DEV, code: 'read' }],
  ['priya', 'greenleaf', DEV],
  ['priya', 'brightforge/design-system', { ...DEV, projects: 'read' }],
  ['quinn', 'acme', QA],
  ['quinn', 'greenleaf', QA],
  ['quinn', 'acme/mobile-app', { ...QA, issues: 'read' }],
  ['tara', 'acme/storefront', DEV],
]

/** The demo Gitea for the seeded projects. */
export function seedGitea(projects: SeedProject[], at: string): GiteaModel {
  const g = emptyGitea()
  for (const p of projects)
    for (const r of p.repos) {
      if (g.repos.some((x) => x.full_name === r.full_name)) continue
      // The boards of linked repositories are the boards area's.
      addRepo(g, r.full_name, {
        description: DESCRIPTIONS[r.full_name] ?? '',
        branches: ['main', ...(EXTRA_BRANCHES[r.full_name] ?? [])],
        created_at: at,
      })
    }
  for (const u of UNLINKED) {
    addRepo(g, u.full_name, { description: u.description, private: u.private, created_at: at })
    for (const title of u.boards) addBoard(g, u.full_name, title === 'Kanban' ? 'kanban' : 'scrum', title)
  }
  for (const repo of g.repos) addLabels(g, repo.full_name, WITHOUT_QX[repo.full_name] ?? [...PLAIN_LABELS, ...QX_LABELS])
  for (const repo of g.repos)
    for (const [login, where, rights] of RIGHTS)
      if (where === '*' || where === repo.full_name || `${where}/` === repo.full_name.slice(0, where.length + 1))
        setRights(g, login, repo.full_name, rights.code ?? 'read', rights)
  // Each project opens its first board until someone picks another.
  for (const p of projects) delete p.default_board
  return g
}

export const DEFAULT_PROJECT_SETTINGS: ProjectSettingsBody = { auto_issue_on_ci_failed: false, comment_on_resolve: false }

/** Repositories for the scale fixture. */
export function addFixtureRepos(g: GiteaModel, fullNames: string[], at: string): void {
  for (const full of fullNames) addRepo(g, full, { created_at: at })
}
