import { describe, expect, it } from 'vitest'
import type { ProjectRole } from '@quillbank/contract'
import {
  addTargetIds,
  boardRole,
  canAddIssues,
  cardLabels,
  cardRole,
  columnDeleteText,
  columnEditPatch,
  isDraggable,
  labelCountView,
  mergeLabels,
  normaliseColor,
  qxLabelsConfirmText,
  settingsBody,
  settingsParts,
  shownBoardId,
  swatchChoices,
  type ClientRepo,
} from '@/features/boards/boardRules'
import { board, column } from './fixtures'

const repo = (id: string, role: ProjectRole, full = `acme/${id}`): ClientRepo => ({
  id,
  full_name: full,
  default_branch: 'main',
  html_url: '',
  project_id: 'p',
  role,
})

describe('board role', () => {
  it.each<[string, ProjectRole | undefined, ProjectRole[], ProjectRole]>([
    ['board role wins', 'pm', ['dev'], 'pm'],
    ['no repos', undefined, [], 'read'],
    ['all dev', undefined, ['dev', 'dev'], 'dev'],
    ['first other role', undefined, ['dev', 'read', 'pm', 'qa'], 'pm'],
    ['dev and read mix', undefined, ['read', 'dev'], 'qa'],
    ['all read', undefined, ['read', 'read'], 'read'],
  ])('client: %s', (_n, own, roles, expected) => {
    expect(
      boardRole(
        'client',
        own ? { my_role: own } : {},
        roles.map((r, i) => repo(String(i), r)),
      ),
    ).toBe(expected)
  })
  it('repo scope without a role reads', () => expect(boardRole('repo', {}, [repo('a', 'dev')])).toBe('read'))

  it.each<[string, Parameters<typeof cardRole>[2], ProjectRole]>([
    ['own role', { my_role: 'qa', repo_full_name: 'acme/a' }, 'qa'],
    ['by repo id', { project_repo_id: 'b', repo_full_name: 'acme/a' }, 'pm'],
    ['by full name', { repo_full_name: 'acme/a' }, 'dev'],
    ['unknown repo', { repo_full_name: 'other/x' }, 'read'],
  ])('card role, client: %s', (_n, c, expected) => {
    expect(cardRole('client', 'dev', c, [repo('a', 'dev'), repo('b', 'pm')])).toBe(expected)
  })
})

describe('dragging and adding', () => {
  const qaBoard = board([column(1, []), column(2, []), column(3, [])], { qa_column_id: 2, intake_column_ids: [1, 3] })
  it.each<[string, boolean, ProjectRole, number, boolean]>([
    ['developer anywhere', true, 'dev', 1, true],
    ['QA inside the QA column', true, 'qa', 2, true],
    ['QA outside the QA column', true, 'qa', 1, false],
    ['QA without write access', false, 'qa', 2, false],
    ['PM', true, 'pm', 2, false],
  ])('draggable: %s', (_n, write, role, col, expected) => {
    expect(isDraggable({ write, role }, qaBoard, role, col)).toBe(expected)
  })
  it('QA without a QA column cannot drag', () =>
    expect(isDraggable({ write: true, role: 'qa' }, { qa_column_id: null }, 'qa', 2)).toBe(false))

  it.each<[string, ProjectRole, number | null, number[]]>([
    ['dev: every column', 'dev', 2, [1, 2, 3]],
    ['qa with a QA column: only it', 'qa', 2, [2]],
    ['qa without one: intake', 'qa', null, [1, 3]],
    ['pm: intake', 'pm', 2, [1, 3]],
  ])('add targets, %s', (_n, role, qa, expected) => {
    expect(addTargetIds({ ...qaBoard, qa_column_id: qa }, role)).toEqual(expected)
  })

  it.each([
    ['allowed', {}, true],
    ['no write', { write: false }, false],
    ['not loaded', { loaded: false }, false],
    ['read role', { role: 'read' as const }, false],
    ['no targets', { targets: 0 }, false],
    ['client without writable repo', { kind: 'client' as const, writableRepos: 0 }, false],
  ])('adding %s', (_n, over, expected) => {
    expect(canAddIssues({ write: true, loaded: true, role: 'pm', targets: 1, kind: 'repo', writableRepos: 0, ...over })).toBe(
      expected,
    )
  })
})

describe('texts', () => {
  it.each([
    [1, { title: 'Backlog' }, 'Its 1 issue goes to the default column (Backlog). Nothing is closed.'],
    [3, { title: 'Backlog' }, 'Its 3 issues go to the default column (Backlog). Nothing is closed.'],
    [0, undefined, 'Its 0 issues go to the default column. Nothing is closed.'],
  ])('column delete, %i cards', (n, def, text) => expect(columnDeleteText(n, def)).toBe(text))

  it('labels confirmation', () => {
    expect(qxLabelsConfirmText(['type/bug'])).toBe('Creates 1 missing label in Gitea as you: type/bug.')
    expect(qxLabelsConfirmText(['type/bug', 'priority/high'])).toBe(
      'Creates 2 missing labels in Gitea as you: type/bug, priority/high.',
    )
  })

  it.each([
    [0, 0, '0 items', '0 of 0 done', 0],
    [0, 1, '1 item', '1 of 1 done', 100],
    [2, 1, '3 items', '1 of 3 done', 33],
  ])('label counts %i open %i closed', (open, closed, items, done, percent) => {
    expect(labelCountView(open, closed)).toMatchObject({ items, done, percent })
  })
})

describe('colours', () => {
  it.each([
    ['', ''],
    ['EF4444', '#ef4444'],
    ['#3B82F6', '#3b82f6'],
  ])('normalises %j', (input, out) => expect(normaliseColor(input)).toBe(out))

  it.each([
    ['a known colour without "#"', '10B981', false],
    ['an unknown colour', 'abcdef', true],
    ['no colour', '', false],
    ['not a colour', 'red;background:url(x)', false],
  ])('"Current" swatch for %s', (_n, colour, current) => {
    const first = swatchChoices(colour)[0]!
    expect(first.name === 'Current').toBe(current)
    if (current) expect(first.value).toBe('#abcdef')
  })

  it.each([
    ['nothing changed', { title: ' Doing ', color: '' }, {}],
    ['same colour in another spelling', { title: 'Doing', color: '#ef4444' }, {}],
    ['title and colour', { title: 'Done', color: '#10b981' }, { title: 'Done', color: '#10b981' }],
  ])('edit patch: %s', (_n, form, patch) => {
    expect(columnEditPatch({ title: 'Doing', color: 'EF4444' }, form)).toEqual({ patch })
  })
  it('an empty name is refused', () =>
    expect(columnEditPatch({ title: 'x', color: '' }, { title: '  ', color: '' })).toEqual({ error: 'Name is required.' }))
})

describe('board settings body', () => {
  const form = { intake: [1, 3], qa: 2, sprint: null, opened: 4, merged: null, autoAdd: true }
  it.each([
    [
      'developer with automation',
      true,
      true,
      [
        'intake_column_ids',
        'on_pr_opened_column_id',
        'on_pr_merged_column_id',
        'auto_add_opened_issues',
        'qa_column_id',
        'sprint_column_id',
      ],
    ],
    ['developer without automation', false, true, ['intake_column_ids', 'qa_column_id', 'sprint_column_id']],
    [
      'non-developer',
      true,
      false,
      ['intake_column_ids', 'on_pr_opened_column_id', 'on_pr_merged_column_id', 'auto_add_opened_issues'],
    ],
  ])('%s sends only what it may', (_n, automation, dev, keys) => {
    expect(Object.keys(settingsBody(settingsParts(form, automation, dev)))).toEqual(keys)
  })
})

describe('lists', () => {
  it('merges labels by name, leaves out type and priority, sorts', () => {
    const merged = mergeLabels([
      [
        { name: 'ux', color: 'a' },
        { name: 'type/bug', color: 'b' },
      ],
      [
        { name: 'api', color: 'c' },
        { name: 'ux', color: 'd' },
        { name: 'priority/low', color: 'e' },
      ],
    ])
    expect(merged).toEqual([
      { name: 'api', color: 'c' },
      { name: 'ux', color: 'a' },
    ])
  })
  it('cuts card labels', () => {
    const l = ['type/bug', 'a', 'b', 'c'].map((name) => ({ name }))
    expect(cardLabels(l, 2)).toEqual({ shown: [{ name: 'a' }, { name: 'b' }], rest: [{ name: 'c' }] })
  })
  it.each([
    [[1, 2], 2, 1, 2],
    [[1, 2], 9, 2, 2],
    [[1, 2], null, 9, 1],
    [[], 1, 1, null],
  ])('shown board of %j (fixed %j, picked %j)', (ids, fixed, picked, expected) => {
    expect(
      shownBoardId(
        ids.map((id) => ({ id })),
        fixed,
        picked,
      ),
    ).toBe(expected)
  })
})
