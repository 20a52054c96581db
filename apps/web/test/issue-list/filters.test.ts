import { describe, expect, it } from 'vitest'
import type { SavedView } from '@quillbank/contract'
import {
  activeFilterCount,
  DEFAULT_FILTERS,
  deleteViewText,
  isViewActive,
  pageCount,
  readFilters,
  sharedText,
  sprintChoices,
  viewNameError,
  viewQuery,
  visibleViews,
  withCurrent,
  writeQuery,
  type FilterChange,
  type QueryIn,
  type QueryOut,
} from '@/features/issue-list/filters'
import { issueLine, opensSheet } from '@/features/issue-list/rows'
import { issueStub } from '@/features/issues/openIssue'

const repoTab: QueryOut = { tab: 'issues' }

describe('writing a filter change to the address', () => {
  const cases: [string, QueryIn, FilterChange, QueryOut, QueryOut][] = [
    ['state open is the default and is not written', { tab: 'issues' }, { state: 'open' }, repoTab, { tab: 'issues' }],
    ['state all is written', {}, { state: 'all' }, repoTab, { tab: 'issues', state: 'all' }],
    [
      'a change drops the page and the open issue but keeps keepQuery',
      { tab: 'issues', page: '3', issue: 'r1:5', type: 'bug', other: 'x' },
      { priority: 'high' },
      repoTab,
      { tab: 'issues', type: 'bug', priority: 'high' },
    ],
    ['a page change keeps the filters', { type: 'bug', page: '2' }, { page: 3 }, {}, { type: 'bug', page: '3' }],
    ['page 1 is not written', { page: '4' }, { page: 1 }, {}, {}],
    ['flags are written as 1 and dropped when off', { overdue: '1' }, { blocked: true, overdue: false }, {}, { blocked: '1' }],
    ['search is trimmed, empty values cleared', { q: 'old', label: 'x' }, { q: '  gift  ', label: null }, {}, { q: 'gift' }],
    ['default sort is dropped, others kept', { sort: 'due' }, { sort: 'updated' }, {}, {}],
    ['an empty keepQuery keeps nothing else', { tab: 'board', issue: 'a:1' }, { type: 'task' }, {}, { type: 'task' }],
  ]
  it.each(cases)('%s', (_name, current, change, keep, expected) => {
    expect(writeQuery(current, change, keep)).toEqual(expected)
  })
})

describe('reading the address', () => {
  it('falls back to defaults for unknown values and ignores repo and sprint where they do not apply', () => {
    const q: QueryIn = {
      state: 'done',
      sort: 'stars',
      page: '-2',
      repo: 'r2',
      sprint: 's1',
      overdue: '1',
      assignee: ['zed', 'amy'],
    }
    expect(readFilters(q, { multiRepo: false, kanban: true })).toEqual({
      ...DEFAULT_FILTERS,
      overdue: true,
      assignee: 'zed',
    })
    const multi = readFilters(q, { multiRepo: true, kanban: false })
    expect([multi.repo, multi.sprint]).toEqual(['r2', 's1'])
  })

  it('counts active filters: state not open, each set filter, sort not updated', () => {
    expect(activeFilterCount(DEFAULT_FILTERS)).toBe(0)
    expect(
      activeFilterCount({ ...DEFAULT_FILTERS, state: 'all', type: 'bug', overdue: true, sort: 'due', sprint: 'none', page: 4 }),
    ).toBe(5)
  })

  it('pages: at least one, rounded up', () => {
    expect([pageCount(0, 50), pageCount(50, 50), pageCount(51, 50), pageCount(270, 50)]).toEqual([1, 1, 2, 6])
  })
})

describe('saved views', () => {
  const view = (query: Record<string, string>, extra: Partial<SavedView> = {}): SavedView => ({
    id: 'v',
    name: 'V',
    scope: 'project',
    scope_id: 'p1',
    query,
    shared: false,
    mine: true,
    owner_username: 'me',
    ...extra,
  })
  const cases: [string, Record<string, string>, Partial<typeof DEFAULT_FILTERS>, boolean][] = [
    ['same filters', { type: 'bug', priority: 'high' }, { type: 'bug', priority: 'high' }, true],
    ['repository and sprint are ignored', { type: 'bug' }, { type: 'bug', repo: 'r2', sprint: 's1' }, true],
    ['the page is ignored', { type: 'bug' }, { type: 'bug', page: 3 }, true],
    ['defaults in the view do not count', { state: 'open', sort: 'updated', overdue: '0', type: 'bug' }, { type: 'bug' }, true],
    ['flags written as true match 1', { blocked: 'true' }, { blocked: true }, true],
    ['one more filter set now', { type: 'bug' }, { type: 'bug', assignee: 'amy' }, false],
    ['another state', { state: 'closed' }, { state: 'all' }, false],
  ]
  it.each(cases)('active rule: %s', (_name, query, current, active) => {
    expect(isViewActive(view(query), { ...DEFAULT_FILTERS, ...current })).toBe(active)
  })

  it('applying a view keeps only keepQuery and the view’s filters', () => {
    expect(viewQuery(view({ type: 'bug', state: 'open', repo: 'r9' }), repoTab)).toEqual({ tab: 'issues', type: 'bug' })
  })

  it('shows views for every list and this scope, own first, then others’ shared ones', () => {
    const list = [
      view({}, { id: 'other-private', mine: false }),
      view({}, { id: 'other-shared', mine: false, shared: true, owner_username: 'amy' }),
      view({}, { id: 'elsewhere', scope_id: 'p2' }),
      view({}, { id: 'everywhere', scope: 'all', scope_id: null, mine: false, shared: true }),
      view({}, { id: 'own' }),
    ]
    expect(visibleViews(list, 'project', 'p1').map((v) => v.id)).toEqual(['own', 'other-shared', 'everywhere'])
    expect([sharedText(list[1]!), sharedText({ mine: true, shared: true, owner_username: 'me' }), sharedText(list[4]!)]).toEqual([
      '(shared by amy)',
      '(shared)',
      '',
    ])
  })

  it('checks the name and words the delete confirmation', () => {
    expect([viewNameError('  '), viewNameError('x'.repeat(60)), viewNameError('x'.repeat(61))]).toEqual([
      'Give the view a name.',
      '',
      'Use at most 60 characters.',
    ])
    expect(deleteViewText({ shared: true })).toBe('The view is removed for everyone it was shared with. Issues are not affected.')
    expect(deleteViewText({ shared: false })).toBe('The view is removed. Issues are not affected.')
  })
})

describe('filter choices', () => {
  it('offers an unknown current assignee or sprint', () => {
    expect(withCurrent(['amy', 'bo'], 'zed')).toEqual(['amy', 'bo', 'zed'])
    expect(withCurrent(['amy'], 'amy')).toEqual(['amy'])
    const opts = [{ id: 's1', name: 'Sprint 14', state: 'active' }]
    expect(sprintChoices(opts, 's9').map((c) => c.label)).toEqual(['Any sprint', 'No sprint', 'Sprint s9', 'Sprint 14 (active)'])
    expect(sprintChoices(opts, 'none')).toHaveLength(3)
  })
})

describe('rows', () => {
  const issue = issueStub({ number: 7, repo_full_name: 'acme/shop', type: 'bug', priority: 'high' })
  it.each([
    ['one repository', issue, false, 'Bug · High · Unassigned'],
    [
      'several repositories, with people',
      {
        ...issue,
        assignees: [
          { login: 'amy', avatar_url: '' },
          { login: 'bo', avatar_url: '' },
        ],
      },
      true,
      'acme/shop · Bug · High · amy, bo',
    ],
    ['no type or priority', { ...issue, type: null, priority: null }, false, 'Unassigned'],
  ])('second line: %s', (_name, i, several, line) => {
    expect(
      issueLine(
        i,
        several,
        (t) => ({ bug: 'Bug' })[t] ?? t,
        (p) => ({ high: 'High' })[p] ?? p,
      ),
    ).toBe(line)
  })

  it.each([
    [true, 'dev', null, true, true],
    [true, undefined, 'qa', true, true],
    [true, 'read', 'dev', true, false],
    [true, undefined, null, true, false],
    [false, 'dev', 'dev', true, false],
    [true, 'dev', 'dev', false, false],
  ])(
    'opens the sheet: writes %s, item role %s, my role %s, repo known %s → %s',
    (canWriteIssues, itemRole, myRole, repoKnown, opens) => {
      expect(opensSheet({ canWriteIssues, itemRole, myRole, repoKnown })).toBe(opens)
    },
  )
})
