import type { CiState, HitListPriority, HitListSource, HitListStatus } from '@quillbank/contract'
import { DEMO_COMPANY } from '../../demo.ts'
import { sid } from '../../lib/ids.ts'
import type { State } from '../index.ts'
import type { ProjectRec, RepoRec } from '../projects/state.ts'

// The Gitea side of the demo: pull requests and the workflows of the seeded repositories, and the
// prospect hit list. Derived from the store's projects and users at the server's current time, so due dates
// and "overdue" keep their meaning however long the demo runs.

const HOUR = 3_600_000
const DAY = 24 * HOUR

/** [repo, number, title, author login, requested reviewers, state, ci, updated hours ago] */
type PullSpec = [string, number, string, string, string[], 'open' | 'merged' | 'closed', CiState, number]

const PULLS: PullSpec[] = [
  ['acme/storefront', 231, 'Cache product images at the edge', 'dmitri', ['olivia', 'quinn'], 'open', 'pending', 1],
  ['acme/storefront', 226, 'Check the gift card balance before checkout', 'dmitri', ['priya'], 'open', 'success', 4],
  ['acme/storefront', 233, 'Klarna payment option', 'dmitri', ['olivia'], 'open', 'failure', 7],
  ['acme/storefront-api', 94, 'Rate limit for the stock endpoint', 'dmitri', ['olivia'], 'open', 'success', 10],
  ['greenleaf/patient-portal', 54, 'Keep focus in the date picker', 'priya', ['quinn', 'olivia'], 'open', 'success', 22],
  ['greenleaf/patient-portal', 58, 'Portal API health check page', 'priya', ['dmitri'], 'open', 'pending', 3],
  ['brightforge/website', 88, 'New case study: Greenleaf Clinics', 'paula', [], 'merged', 'success', 70],
  ['brightforge/website', 99, 'Cookie banner copy', 'olivia', ['paula'], 'open', 'success', 6],
  ['brightforge/design-system', 16, 'Spacing tokens page', 'olivia', ['priya'], 'open', 'none', 30],
]

/** [repo, workflow, last conclusion, a newer run going on, run number, completed hours ago]: the Actions area makes the runs. */
export type WorkflowSpec = [string, string, CiState, boolean, number, number]

export const WORKFLOWS: WorkflowSpec[] = [
  ['acme/storefront', 'CI', 'failure', false, 412, 1.9],
  ['acme/storefront', 'Deploy preview', 'success', false, 87, 5],
  ['acme/storefront-api', 'CI', 'success', false, 233, 2],
  ['acme/mobile-app', 'Build', 'success', true, 58, 20],
  ['acme/mobile-app', 'E2E', 'failure', true, 31, 20],
  ['greenleaf/patient-portal', 'CI', 'success', false, 190, 2],
  ['nordic/tracking', 'CI', 'success', false, 45, 30],
  ['brightforge/website', 'Deploy', 'success', false, 120, 2],
]

/** [key, company, owner, status, priority, next action, next action in days (null: none), sector, location, contact, source] */
type TargetSpec = [
  string,
  string,
  string,
  HitListStatus,
  HitListPriority,
  string,
  number | null,
  string,
  string,
  string,
  HitListSource | null,
]

const TARGETS: TargetSpec[] = [
  [
    'fjord',
    'Fjord Coffee Roasters',
    'olivia',
    'follow_up',
    'high',
    'Send the revised hosting quote',
    -2,
    'Food and drink',
    'Bristol',
    'Ingrid Dahl',
    'referral',
  ],
  [
    'bramble',
    'Bramble & Finch',
    'olivia',
    'contacted',
    'medium',
    'Call about the booking app',
    0,
    'Retail',
    'Leeds',
    'Tom Finch',
    'event',
  ],
  ['northgate', 'Northgate Dental', 'olivia', 'to_contact', 'low', '', 5, 'Healthcare', 'York', 'Dr Amara Osei', 'cold'],
  [
    'kestrel',
    'Kestrel Cycling',
    'olivia',
    'to_contact',
    'medium',
    'Introductory e-mail',
    12,
    'Sport',
    'Manchester',
    'Jonas Weber',
    'inbound',
  ],
  ['copperleaf', 'Copperleaf Studio', 'olivia', 'not_interested', 'low', '', null, 'Design', 'London', 'Mia Clarke', 'cold'],
  [
    'harbourline',
    'Harbourline Ferries',
    'paula',
    'follow_up',
    'high',
    'Demo of the tracking dashboard',
    1,
    'Transport',
    'Plymouth',
    'Ewan Rhodes',
    'referral',
  ],
  [
    'meridian',
    'Meridian Opticians',
    'paula',
    'contacted',
    'medium',
    'Wait for their budget',
    null,
    'Healthcare',
    'Bath',
    'Sofia Marsh',
    'other',
  ],
]

export interface SeedPull {
  project: ProjectRec
  repo: RepoRec
  number: number
  title: string
  author: string
  reviewers: string[]
  state: 'open' | 'merged' | 'closed'
  ci: CiState
  updated_at: string
}

export interface SeedTarget {
  id: string
  company_id: string
  owner_id: string | null
  company_name: string
  sector: string
  location: string
  contact_name: string
  status: HitListStatus
  priority: HitListPriority
  next_action: string
  next_action_date: string | null
  source: HitListSource | null
  updated_at: string
}

export interface WorkData {
  pulls: SeedPull[]
  targets: SeedTarget[]
}

/** YYYY-MM-DD of a time, in UTC (the server's calendar). */
export const dayOf = (ms: number) => new Date(ms).toISOString().slice(0, 10)

export function workData(state: State, now: number): WorkData {
  const iso = (ago: number) => new Date(now - ago).toISOString()
  const repos = new Map<string, { project: ProjectRec; repo: RepoRec }>()
  for (const project of state.projects)
    for (const repo of project.repos) if (!repos.has(repo.full_name)) repos.set(repo.full_name, { project, repo })

  const pulls: SeedPull[] = []
  for (const [full, number, title, author, reviewers, st, ci, updatedH] of PULLS) {
    const at = repos.get(full)
    if (at) pulls.push({ ...at, number, title, author, reviewers, state: st, ci, updated_at: iso(updatedH * HOUR) })
  }

  const company = state.companies.find((c) => c.name === DEMO_COMPANY)
  const targets: SeedTarget[] = []
  if (company)
    for (const [key, name, owner, status, priority, action, inDays, sector, location, contact, source] of TARGETS) {
      targets.push({
        id: sid(`target:${key}`),
        company_id: company.id,
        owner_id: state.users.find((u) => u.username === owner)?.id ?? null,
        company_name: name,
        sector,
        location,
        contact_name: contact,
        status,
        priority,
        next_action: action,
        next_action_date: inDays === null ? null : dayOf(now + inDays * DAY),
        source,
        updated_at: iso((targets.length + 1) * 7 * HOUR),
      })
    }
  return { pulls, targets }
}
