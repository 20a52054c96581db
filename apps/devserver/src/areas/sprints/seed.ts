// The demo's sprints: the storefront has four closed sprints of history, a long running one with a month of
// daily snapshots and a planned one; the design system has a sprint ending today.
import { MS, type Demo } from '../../demo.ts'
import { sid } from '../../lib/ids.ts'
import type { SprintRec, SprintsState } from './state.ts'

const sprintId = (key: string) => sid(`sprint:${key}`)

/** Which demo issue (`repo#number`) is in which sprint; the issues seed reads it. */
const MEMBERS: Record<string, [key: string, name: string]> = {
  'acme/storefront#218': ['store-14', 'Sprint 14'],
  'acme/storefront#224': ['store-14', 'Sprint 14'],
  'acme/storefront#227': ['store-14', 'Sprint 14'],
  'acme/storefront#210': ['store-14', 'Sprint 14'],
  'acme/storefront-api#88': ['store-14', 'Sprint 14'],
  'acme/storefront-api#91': ['store-14', 'Sprint 14'],
  'acme/storefront#229': ['store-15', 'Sprint 15'],
  'brightforge/design-system#12': ['design-3', 'Tokens sprint'],
  'brightforge/design-system#15': ['design-3', 'Tokens sprint'],
}

export function seedSprintOf(issueKey: string): { id: string; name: string } | null {
  const m = MEMBERS[issueKey]
  return m ? { id: sprintId(m[0]), name: m[1] } : null
}

/** Remaining points of the running storefront sprint, one per day before today. */
const STORE_14_POINTS = [
  24, 24, 26, 26, 26, 25, 25, 25, 27, 27, 26, 26, 26, 25, 25, 25, 25, 24, 24, 24, 24, 24, 23, 23, 23, 23, 23, 23, 23,
]

export function seed({ now, ids }: Demo): Partial<SprintsState> {
  const day = (offset: number) => new Date(now + offset * MS.DAY).toISOString().slice(0, 10)
  const store = ids.project('acme-store')
  const design = ids.project('bf-design')
  const storeRepos = [
    { repo_id: sid('repo:acme-store:acme/storefront'), full_name: 'acme/storefront' },
    { repo_id: sid('repo:acme-store:acme/storefront-api'), full_name: 'acme/storefront-api' },
  ]
  let milestone = 1
  const milestones = (repos: typeof storeRepos, state: 'open' | 'closed') =>
    repos.map((r) => ({ ...r, number: milestone++, state }))
  const base = (
    key: string,
    name: string,
    goal: string,
    scopeId: string,
    start: number,
    end: number,
  ): Omit<SprintRec, 'state' | 'milestones'> => ({
    id: sprintId(key),
    name,
    goal,
    start_date: day(start),
    end_date: day(end),
    scope: 'project',
    scope_id: scopeId,
    created_at: new Date(now + (start - 3) * MS.DAY).toISOString(),
    committed_points: null,
    snapshots: [],
    report: null,
    final_progress: null,
  })

  // [number, goal, committed, completed, issues, done issues, p50 h, p85 h]
  const history: [number, string, number, number, number, number, number, number][] = [
    [10, 'Basket rework', 26, 22, 11, 9, 30.5, 61],
    [11, 'Faster search', 30, 27, 12, 11, 22, 44.5],
    [12, 'Checkout polish', 28, 28, 10, 10, 18.5, 40],
    [13, 'Gift cards', 24, 21, 10, 9, 26, 58],
  ]
  const closed: SprintRec[] = history.map(([n, goal, committed, completed, issues, doneIssues, p50, p85], k) => {
    const start = -86 + k * 14
    const s: SprintRec = {
      ...base(`store-${n}`, `Sprint ${n}`, goal, store, start, start + 13),
      state: 'closed',
      milestones: milestones(storeRepos, 'closed'),
    }
    s.committed_points = committed
    s.snapshots = Array.from({ length: 14 }, (_, i) => ({
      day: day(start + i),
      remaining_points: Math.max(committed - completed, Math.round(committed - (completed * i) / 13 + (i % 3 === 1 ? 2 : 0))),
      remaining_issues: Math.max(issues - doneIssues, Math.round(issues - (doneIssues * i) / 13)),
    }))
    s.report = {
      committed_points: committed,
      completed_points: completed,
      carried_over: issues - doneIssues,
      cycle_time_p50_h: p50,
      cycle_time_p85_h: p85,
      cycle_time_sampled: doneIssues,
      cycle_time_fallback: 0,
      cycle_time_truncated: false,
      cycle_time_cap: 50,
    }
    s.final_progress = { done_points: completed, total_points: committed, done_issues: doneIssues, total_issues: issues }
    return s
  })

  const running: SprintRec = {
    ...base('store-14', 'Sprint 14', 'Klarna and faster images', store, -29, 4),
    state: 'active',
    milestones: milestones(storeRepos, 'open'),
    committed_points: 24,
  }
  running.snapshots = STORE_14_POINTS.map((p, i) => ({
    day: day(-29 + i),
    remaining_points: p,
    remaining_issues: i < 20 ? 6 : 5,
  }))
  const planned: SprintRec = {
    ...base('store-15', 'Sprint 15', '', store, 5, 18),
    state: 'planned',
    milestones: milestones(storeRepos, 'open'),
  }
  const tokens: SprintRec = {
    ...base('design-3', 'Tokens sprint', 'Spacing and colour tokens', design, -13, 0),
    state: 'active',
    milestones: milestones(
      [{ repo_id: sid('repo:bf-design:brightforge/design-system'), full_name: 'brightforge/design-system' }],
      'open',
    ),
    committed_points: 8,
  }
  tokens.snapshots = Array.from({ length: 13 }, (_, i) => ({
    day: day(-13 + i),
    remaining_points: 8 - Math.floor(i / 4),
    remaining_issues: 2,
  }))
  return { sprints: [...closed, running, planned, tokens], sprint_next_milestone: milestone, sprint_failing_repos: [] }
}
