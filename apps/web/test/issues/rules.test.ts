import { describe, expect, it } from 'vitest'
import type { Issue, RepoLabel } from '@quillbank/contract'
import { branchName, ciLabel, pullStateLabel, reviewLabel } from '@/features/issues/development'
import { applyPatch, editPlan, formFrom } from '@/features/issues/editForm'
import { isAuthor, issueRights, labelChipStyle, readOnlyReason, repoName } from '@/features/issues/vocabulary'

describe('branch name', () => {
  it.each([
    [{ number: 42, title: 'Add café menu!', type: 'feature' }, 'feat/42-add-cafe-menu'],
    [{ number: 7, title: '?!… —', type: null }, 'feat/7'],
    [{ number: 3, title: 'Crash', type: 'bug' }, 'fix/3-crash'],
    [{ number: 4, title: 'Docs', type: 'task' }, 'chore/4-docs'],
    [{ number: 5, title: 'Bump', type: 'chore' }, 'chore/5-bump'],
    [{ number: 9, title: 'a'.repeat(60), type: 'feature' }, `feat/9-${'a'.repeat(40)}`],
    // The cut lands right after a "-", which goes too.
    [{ number: 9, title: `${'a'.repeat(39)} bcd`, type: 'feature' }, `feat/9-${'a'.repeat(39)}`],
  ])('%o', (issue, expected) => {
    expect(branchName(issue)).toBe(expected)
  })

  it('status texts', () => {
    expect([
      pullStateLabel({ state: 'open', draft: true }),
      pullStateLabel({ state: 'open' }),
      pullStateLabel({ state: 'merged' }),
      pullStateLabel({ state: 'closed' }),
    ]).toEqual(['Draft', 'Open', 'Merged', 'Closed'])
    expect(['approved', 'changes_requested', 'pending', 'none'].map(reviewLabel)).toEqual([
      'Approved',
      'Changes requested',
      'Review pending',
      '',
    ])
    expect(['success', 'failure', 'pending', 'none'].map(ciLabel)).toEqual(['CI passed', 'CI failed', 'CI running', ''])
  })
})

describe('label chip colours', () => {
  it.each([
    ['#ffffff', '#ffffff', '#000000'],
    ['000', '#000000', '#ffffff'],
    ['fc0', '#ffcc00', '#000000'],
    ['#1d76db', '#1d76db', '#000000'],
    ['#0052cc', '#0052cc', '#ffffff'],
    ['ee', '#ee0000', '#000000'],
    ['#777777', '#777777', '#000000'],
  ])('%s', (color, bg, text) => {
    expect(labelChipStyle(color)).toEqual({ backgroundColor: bg, color: text })
  })
  it.each(['', 'zzz', '#1234567', null])('unreadable %s', (c) => {
    expect(labelChipStyle(c)).toEqual({ backgroundColor: 'transparent', color: 'inherit' })
  })
})

describe('rights', () => {
  it.each([
    ['dev', undefined, false, { canEdit: true, canMove: true }],
    ['qa', undefined, true, { canEdit: true, canMove: false }],
    ['pm', undefined, false, { canEdit: false, canMove: false }],
    ['qa', 'readonly', true, { canEdit: false, canMove: false }],
    ['qa', 'editable', false, { canEdit: true, canMove: true }],
    ['read', undefined, true, { canEdit: false, canMove: false }],
  ] as const)('%s %s author=%s', (myRole, qaRule, author, expected) => {
    expect(issueRights({ myRole, qaRule, isAuthor: author, giteaConnected: true })).toMatchObject(expected)
  })

  it('author by Gitea id first, else by login ignoring case; the reasons', () => {
    expect(isAuthor({ id: 5, login: 'x' }, { gitea_user_id: 5 })).toBe(true)
    expect(isAuthor({ id: 5, login: 'Priya' }, { gitea_user_id: 6, gitea_login: 'priya' })).toBe(false)
    expect(isAuthor({ id: 5, login: 'Priya' }, { gitea_user_id: null, gitea_login: 'priya' })).toBe(true)
    expect(readOnlyReason('read', undefined)).toBe('')
    expect(readOnlyReason('qa', 'readonly')).toBe('QA can only edit issues in the QA column. You can still comment.')
    expect(readOnlyReason('pm', undefined)).toBe('You can only edit issues you created.')
    expect([
      repoName({ repo_full_name: 'acme/shop' }),
      repoName({ html_url: 'https://g/acme/app/issues/3' }),
      repoName({}),
    ]).toEqual(['shop', 'app', 'Issue'])
  })
})

const LABELS: RepoLabel[] = [
  { id: 1, name: 'type/bug', color: 'ee0701' },
  { id: 2, name: 'type/feature', color: '0e8a16' },
  { id: 3, name: 'priority/high', color: 'fbca04' },
  { id: 4, name: 'frontend', color: '1d76db' },
  { id: 5, name: 'backend', color: '5319e7' },
]

const ISSUE: Issue = {
  number: 12,
  title: 'Broken',
  state: 'open',
  html_url: '',
  repo_full_name: 'acme/shop',
  project_repo_id: 'r1',
  type: 'bug',
  priority: 'high',
  story_points: 3,
  due_date: '2026-03-04T00:00:00Z',
  labels: [
    { name: 'type/bug', color: 'ee0701' },
    { name: 'priority/high', color: 'fbca04' },
    { name: 'frontend', color: '1d76db' },
  ],
  assignees: [{ login: 'olivia', avatar_url: 'https://a/o.png' }],
  created_at: '',
  updated_at: '',
  blocked: false,
  sprint: null,
  dev: { open_prs: 0, merged_prs: 0, ci: 'none' },
}

describe('edit patch', () => {
  const ctx = { issue: ISSUE, loadedBody: 'body', repoLabels: LABELS, canMove: true, hasBoard: true, currentColumnId: 'c1' }
  const start = formFrom(ISSUE, 'body', 'c1', LABELS)

  it('starts from the shown issue, without type and priority labels', () => {
    expect(start).toMatchObject({ assignees: ['olivia'], labels: ['4'], due_date: '2026-03-04', type: 'bug', columnId: 'c1' })
    expect(formFrom(ISSUE, '', null, null).labels).toBeNull()
  })

  it.each([
    ['nothing changed', {}, {}, null],
    ['assignee order ignored', { assignees: ['olivia'] }, {}, null],
    ['trimmed title', { title: '  Fixed ' }, { title: 'Fixed' }, null],
    ['cleared due date', { due_date: '' }, { due_date: null }, null],
    ['body', { body: 'new' }, { body: 'new' }, null],
    ['only the type', { type: 'feature' }, { type: 'feature' }, null],
    [
      'type and labels: the old type label goes, priority stays',
      { type: 'feature', labels: ['4', '5'] },
      { type: 'feature', labels: [4, 5, 3] },
      null,
    ],
    ['labels alone keep type and priority', { labels: ['5'] }, { labels: [5, 1, 3] }, null],
    ['priority cleared with labels', { priority: null, labels: [] }, { priority: null, labels: [1] }, null],
    ['column change is a move', { columnId: 'c2' }, {}, 'c2'],
  ] as const)('%s', (_n, change, patch, moveTo) => {
    const plan = editPlan(start, { ...start, ...change } as typeof start, ctx)
    expect(plan.patch).toEqual(patch)
    expect(plan.moveTo).toBe(moveTo)
  })

  it('no move without the right or without a board', () => {
    expect(editPlan(start, { ...start, columnId: 'c2' }, { ...ctx, canMove: false }).moveTo).toBeNull()
    expect(editPlan(start, { ...start, columnId: 'c2' }, { ...ctx, hasBoard: false }).moveTo).toBeNull()
  })

  it('the shown labels swap type/bug for the new type label; known avatars are kept', () => {
    const form = { ...start, type: 'feature', labels: ['4', '5'], assignees: ['olivia', 'dmitri'] }
    const { patch } = editPlan(start, form, ctx)
    const shown = applyPatch(ISSUE, patch, form, LABELS)
    expect(shown.labels.map((l) => l.name).sort()).toEqual(['backend', 'frontend', 'priority/high', 'type/feature'])
    expect(shown.assignees).toEqual([
      { login: 'olivia', avatar_url: 'https://a/o.png' },
      { login: 'dmitri', avatar_url: '' },
    ])
    expect(shown.type).toBe('feature')
  })
})
