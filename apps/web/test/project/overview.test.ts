import { describe, expect, it } from 'vitest'
import type { Issue } from '@quillbank/contract'
import type { Sprint } from '@quillbank/contract'
import {
  columnColor,
  dueSoon,
  inProgressColumn,
  issueLink,
  labelCounts,
  noRunsText,
  openSprints,
  percentage,
  quickActions,
  recentlyClosed,
  sprintDaysText,
  sprintLine,
  sprintRange,
} from '@/features/projects/overview'

const issue = (over: Partial<Issue>): Issue => ({
  number: 1,
  title: 't',
  state: 'open',
  html_url: '',
  repo_full_name: 'acme/shop',
  project_repo_id: 'r1',
  type: null,
  priority: null,
  story_points: null,
  due_date: null,
  labels: [],
  assignees: [],
  created_at: '2026-01-01T00:00:00Z',
  updated_at: '2026-01-01T00:00:00Z',
  blocked: false,
  sprint: null,
  dev: { open_prs: 0, merged_prs: 0, ci: 'none' },
  ...over,
})

const sprint = (over: Partial<Sprint>): Sprint => ({
  id: 's',
  name: 'Sprint',
  goal: '',
  state: 'active',
  start_date: '2026-03-02',
  end_date: '2026-03-15',
  scope: 'project',
  scope_id: 'p',
  progress: { done_points: 0, total_points: 0, done_issues: 3, total_issues: 8 },
  ...over,
})

describe('percentage rule', () => {
  it.each([
    [0, 0, 0],
    [1, 3, 33],
    [2, 3, 67],
    [5, 4, 100],
    [1, -1, 0],
  ])('%i of %i → %i', (part, whole, want) => expect(percentage(part, whole)).toBe(want))
})

describe('sprint days', () => {
  const today = new Date(2026, 2, 10, 15, 30)
  it.each([
    ['2026-03-13', '3 days left'],
    ['2026-03-11', '1 days left'],
    ['2026-03-10', 'Ends today'],
    ['2026-03-08', '2 days over'],
    [null, ''],
    ['soon', ''],
  ])('%s → %j', (end, want) => expect(sprintDaysText(end, today)).toBe(want))

  it('ranges name the end year only across years', () => {
    expect(sprintRange('2026-03-02', '2026-03-15')).toBe('2 Mar to 15 Mar')
    expect(sprintRange('2026-12-28', '2027-01-08')).toBe('28 Dec to 8 Jan 2027')
    expect(sprintRange(null, '2026-01-08')).toBe('')
    expect(sprintLine(sprint({}))).toBe('2 Mar to 15 Mar · 3 done · 5 remaining')
  })

  it('open sprints: active first, only with progress, three at most', () => {
    const list = [
      sprint({ id: 'a', state: 'planned' }),
      sprint({ id: 'b', state: 'closed' }),
      sprint({ id: 'c', state: 'planned', progress: null }),
      sprint({ id: 'd', state: 'planned' }),
      sprint({ id: 'e', state: 'active' }),
      sprint({ id: 'f', state: 'planned' }),
    ]
    expect(openSprints(list).map((s) => s.id)).toEqual(['e', 'a', 'd'])
  })
})

describe('board columns', () => {
  it.each([
    [['Backlog', 'In Progress', 'Done'], 'In Progress'],
    [['Backlog', 'In-progress'], 'In-progress'],
    [['Inprogress'], 'Inprogress'],
    [['Doing now'], 'Doing now'],
    [['WIP'], 'WIP'],
    [['In  progress'], null],
    [['Backlog', 'Done'], null],
  ])('%j → %s', (titles, want) => expect(inProgressColumn(titles.map((title) => ({ title })))?.title ?? null).toBe(want))

  it.each([
    ['d73a4a', '#d73a4a'],
    ['#0e8a16', '#0e8a16'],
    ['', ''],
  ])('colour %j → %j', (c, want) => expect(columnColor(c)).toBe(want))
})

describe('lists', () => {
  it('due soon orders by the date part and leaves undated ones out', () => {
    const list = [
      issue({ number: 1, due_date: '2026-03-09T23:00:00Z' }),
      issue({ number: 2, due_date: null }),
      issue({ number: 3, due_date: '2026-03-02' }),
    ]
    expect(dueSoon(list).map((i) => i.number)).toEqual([3, 1])
  })

  it('recently closed: newest update first', () => {
    const list = [
      issue({ number: 1, updated_at: '2026-01-02T00:00:00Z' }),
      issue({ number: 2, updated_at: '2026-01-05T00:00:00Z' }),
    ]
    expect(recentlyClosed(list).map((i) => i.number)).toEqual([2, 1])
  })

  it('links an issue by its own repo id, else by its repository name', () => {
    const repos = [{ id: 'r9', full_name: 'acme/api' }]
    expect(issueLink('p', issue({ number: 4 }), repos)).toEqual({ path: '/projects/p/work', query: { issue: 'r1:4' } })
    expect(issueLink('p', issue({ number: 5, project_repo_id: '', repo_full_name: 'acme/api' }), repos).query.issue).toBe('r9:5')
  })

  it('labels: never type/ or priority/, only with open issues, most open first, six at most', () => {
    const l = (name: string) => ({ name, color: 'fff' })
    const open = [
      issue({ labels: [l('type/bug'), l('priority/high'), l('ui')] }),
      issue({ labels: [l('ui'), l('api')] }),
      ...['a', 'b', 'c', 'd', 'e'].map((n) => issue({ labels: [l(n)] })),
    ]
    const closed = [issue({ labels: [l('ui'), l('docs'), l('type/bug')] })]
    const counts = labelCounts(open, closed)
    expect(counts.map((c) => c.name)).toEqual(['ui', 'a', 'api', 'b', 'c', 'd'])
    expect(counts[0]).toEqual({ name: 'ui', color: 'fff', open: 2, closed: 1 })
  })
})

describe('quick actions', () => {
  const base = { canWriteIssues: true, role: 'dev', repoCount: 1, kanban: false, activeSprintId: 's1' }
  it.each([
    ['scrum with a sprint', {}, ['new', 'board', 'sprint', 'gitea']],
    ['scrum without a sprint', { activeSprintId: null }, ['new', 'board', 'gitea']],
    ['kanban', { kanban: true }, ['new', 'board', 'backlog', 'gitea']],
    ['read-only role', { role: 'read' }, ['board', 'sprint', 'gitea']],
    ['missing role', { role: undefined }, ['board', 'sprint', 'gitea']],
    ['no issue writing', { canWriteIssues: false }, ['board', 'sprint', 'gitea']],
    ['no repositories', { repoCount: 0 }, ['board', 'sprint']],
  ])('%s', (_n, over, want) => expect(quickActions({ ...base, ...over })).toEqual(want))
})

it('names the repository of a run-less branch only when it is the only one', () => {
  const r = { full_name: 'acme/shop', default_branch: 'main' }
  expect(noRunsText(r, 1)).toBe('acme/shop: No CI runs on main yet')
  expect(noRunsText(r, 2)).toBe('No CI runs on main yet')
})
