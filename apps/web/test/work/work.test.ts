import { describe, expect, it, vi } from 'vitest'
import type { HitListTarget, Issue, MyWork, WorkItem } from '@quillbank/contract'
import {
  addDays,
  ciSummary,
  closedPercent,
  dueThisWeek,
  followUps,
  formatDue,
  greeting,
  isOverdue,
  patchIssueList,
  patchWork,
  sheetRequest,
  workDestination,
  workProjectRole,
  workSections,
} from '@/features/work/work'
import { workKeys } from '@/features/work/queries'

const item = (over: Partial<WorkItem> = {}): WorkItem => ({
  kind: 'issue',
  number: 7,
  title: 'T',
  state: 'open',
  html_url: 'https://git.example/o/r/issues/7',
  repo_full_name: 'o/r',
  project_id: 'p1',
  project_repo_id: 'r1',
  type: null,
  priority: null,
  due_date: null,
  ci: 'none',
  updated_at: '2025-03-01T10:00:00Z',
  ...over,
})

const issue = (due: string | null, state: 'open' | 'closed' = 'open') => ({ number: 1, state, due_date: due }) as Issue

describe('greeting', () => {
  it.each([
    [0, 'Good morning'],
    [11, 'Good morning'],
    [12, 'Good afternoon'],
    [17, 'Good afternoon'],
    [18, 'Good evening'],
    [23, 'Good evening'],
  ])('at %i h says %s', (h, text) => expect(greeting(h)).toBe(text))

  it('takes the local hour: 11:59 is morning, 12:00 afternoon', () => {
    expect(greeting(new Date(2025, 2, 4, 11, 59).getHours())).toBe('Good morning')
    expect(greeting(new Date(2025, 2, 4, 12, 0).getHours())).toBe('Good afternoon')
  })
})

describe('due dates', () => {
  const today = '2025-03-04'

  it('lists open issues due from today to a week ahead, both included, at most five', () => {
    const list = [
      issue('2025-03-03'),
      issue('2025-03-04'),
      issue('2025-03-11T09:00:00Z'),
      issue('2025-03-12'),
      issue('2025-03-05', 'closed'),
      issue(null),
    ]
    expect(dueThisWeek(list, today).map((i) => i.due_date)).toEqual(['2025-03-04', '2025-03-11T09:00:00Z'])
    expect(
      dueThisWeek(
        Array.from({ length: 8 }, () => issue('2025-03-06')),
        today,
      ),
    ).toHaveLength(5)
  })

  it('counts across a month end and a change of clock time', () => {
    expect(addDays('2025-02-27', 7)).toBe('2025-03-06')
    expect(addDays('2025-03-27', 7)).toBe('2025-04-03')
    expect(addDays('nope', 7)).toBe('')
  })

  it.each([
    [issue('2025-03-03'), true],
    [issue('2025-03-04'), false],
    [issue('2025-03-03', 'closed'), false],
    [issue(null), false],
  ])('overdue %#', (i, want) => expect(isOverdue(i, today)).toBe(want))

  it('shows the day and short month of the date part', () => {
    expect(formatDue('2025-03-04T23:30:00-05:00')).toBe('4 Mar')
    expect(formatDue(null)).toBe('')
  })

  it('follow-ups: due within a week or overdue, soonest first, at most six', () => {
    const t = (id: string, d: string | null) => ({ id, next_action_date: d }) as HitListTarget
    const list = [
      t('late', '2025-03-12'),
      t('week', '2025-03-11'),
      t('none', null),
      t('old', '2025-02-20'),
      t('today', '2025-03-04'),
    ]
    expect(followUps(list, today).map((x) => x.id)).toEqual(['old', 'today', 'week'])
    expect(
      followUps(
        Array.from({ length: 9 }, (_, i) => t(String(i), '2025-03-05')),
        today,
      ),
    ).toHaveLength(6)
  })
})

describe('work rows', () => {
  it.each([
    ['scope of all clients', { all: true, client_ids: [], project_ids: [] }, 'dev'],
    ['a project role', { all: false, client_ids: [], project_ids: [], project_roles: { p1: 'qa' } }, 'qa'],
    ['no role for the project', { all: false, client_ids: [], project_ids: [], project_roles: { p2: 'pm' } }, undefined],
    ['no project roles at all', { all: false, client_ids: [], project_ids: [] }, undefined],
  ])('project role with %s', (_name, scope, want) => expect(workProjectRole(item(), { scope })).toBe(want))

  it.each([
    [
      'pull request with a repo id',
      item({ kind: 'pull_request', number: 12 }),
      true,
      'dev',
      { kind: 'pull', to: '/pulls/r1/12' },
    ],
    [
      'pull request without a repo id',
      item({ kind: 'pull_request', project_repo_id: null }),
      true,
      'dev',
      { kind: 'external', href: item().html_url },
    ],
    ['issue, writer with a role', item(), true, 'read', { kind: 'sheet' }],
    ['issue, cannot write', item(), false, 'dev', { kind: 'external', href: item().html_url }],
    ['issue, no role', item(), true, undefined, { kind: 'external', href: item().html_url }],
    ['issue, no repo id', item({ project_repo_id: null }), true, 'dev', { kind: 'external', href: item().html_url }],
  ] as const)('destination of a %s', (_n, it_, write, role, want) => expect(workDestination(it_, write, role)).toEqual(want))
})

describe('work sections', () => {
  const work: MyWork = {
    assigned: [item()],
    review_requested: [item({ kind: 'pull_request' })],
    my_prs: [],
    due_soon: [],
    needs_connection: false,
  }

  it('keeps the fixed order, shows only what is asked and counts non-empty lists', () => {
    const v = workSections(work, ['prs', 'assigned', 'review'])
    expect(v.map((s) => [s.title, s.count, s.connect])).toEqual([
      ['Assigned to me', 1, false],
      ['Waiting for my review', 1, false],
      ['My pull requests', null, false],
    ])
    expect(workSections(work).map((s) => s.empty)).toEqual([
      'Nothing is assigned to you.',
      'No pull requests are waiting for your review.',
      'You have no open pull requests.',
      'Nothing is due in the next few days.',
    ])
  })

  it('without a Gitea connection the pull request sections show only the connect link', () => {
    const v = workSections({ ...work, needs_connection: true })
    expect(v.map((s) => [s.key, s.connect, s.count])).toEqual([
      ['assigned', false, 1],
      ['review', true, null],
      ['prs', true, null],
      ['due', false, null],
    ])
  })
})

describe('CI and project counts', () => {
  const wf = (workflow: string, conclusion: string) => ({
    workflow,
    conclusion,
    running: false,
    run_number: 3,
    completed_at: null,
    html_url: '',
  })

  it('counts repositories with workflows and lists each failed workflow', () => {
    const s = ciSummary(
      [
        {
          repo_id: 'a',
          full_name: 'o/a',
          default_branch: 'main',
          workflows: [wf('CI', 'failure'), wf('Lint', 'success'), wf('E2E', 'failure')],
          project_id: 'p',
          project_name: 'P',
        },
        { repo_id: 'b', full_name: 'o/b', default_branch: 'main', workflows: [] },
        { repo_id: 'c', full_name: 'o/c', default_branch: 'main', workflows: [wf('CI', 'pending')] },
      ],
      () => undefined,
    )
    expect(s.withWorkflows).toBe(2)
    expect(s.failures.map((f) => `${f.projectName}:${f.repo}:${f.workflow.workflow}`)).toEqual(['P:o/a:CI', 'P:o/a:E2E'])
  })

  it('falls back to the project list for a repository without project fields', () => {
    const s = ciSummary([{ repo_id: 'a', full_name: 'o/a', default_branch: 'main', workflows: [wf('CI', 'failure')] }], (id) =>
      id === 'a' ? { id: 'p9', name: 'Nine' } : undefined,
    )
    expect([s.failures[0]!.projectId, s.failures[0]!.projectName]).toEqual(['p9', 'Nine'])
  })

  it.each([
    [3, 1, 25],
    [0, 0, null],
    [2, 1, 33],
    [0, 5, 100],
  ])('closed share of %i open and %i closed is %s', (o, c, p) => expect(closedPercent(o, c)).toBe(p))
})

describe('changes from the issue sheet', () => {
  const work = (): MyWork => ({
    assigned: [item(), item({ number: 8 })],
    review_requested: [item({ kind: 'pull_request' })],
    my_prs: [],
    due_soon: [item({ due_date: '2025-03-05' })],
    needs_connection: false,
  })

  it('reach the matching issue in every list at once, never a pull request of the same number', async () => {
    const { useKeyedQuery } = await import('@/shared/composables/useKeyedQuery')
    const { effectScope } = await import('vue')
    const scope = effectScope()
    const q = scope.run(() => useKeyedQuery<MyWork | null>(workKeys.mine(), async () => work(), { default: () => null }))!
    await vi.waitFor(() => expect(q.data.value).not.toBeNull())
    const req = sheetRequest({ ...item(), project_repo_id: 'r1' }, 'dev')
    req.onPatched!(7, { priority: 'urgent', title: 'Renamed', labels: [] })
    const w = q.data.value!
    expect([w.assigned[0]!.priority, w.assigned[0]!.title, w.due_soon[0]!.priority]).toEqual(['urgent', 'Renamed', 'urgent'])
    expect(w.assigned[1]!.priority).toBeNull()
    expect(w.review_requested[0]!.title).toBe('T')
    expect('labels' in w.assigned[0]!).toBe(false)
    scope.stop()
  })

  it('patch Home issue lists by repository and number', () => {
    const list = { items: [{ ...issue('2025-03-05'), repo_full_name: 'o/r' }], total: 1, per_page: 5, truncated: false }
    expect(patchIssueList(list, 'o/r', 1, { state: 'closed' })!.items[0]!.state).toBe('closed')
    expect(patchIssueList(list, 'o/x', 1, { state: 'closed' })!.items[0]!.state).toBe('open')
    expect(patchWork(null, 'o/r', 1, {})).toBeNull()
  })
})
