import { describe, expect, it } from 'vitest'
import type { AccessCheck } from '@quillbank/contract'
import {
  accessSummary,
  boardOptionLabel,
  generalBody,
  memberProblems,
  mergeSettings,
  methodologySwitchText,
  noUnits,
  parseBoardValue,
  problemText,
  settingsBody,
  unitChips,
} from '@/features/projects/projectSettings'

describe('general form', () => {
  const saved = { name: 'Shop', notes: '', ownerOnly: false }
  it.each([
    [
      'trims, no owner_only from an owner who left it',
      { name: ' Shop 2 ', notes: ' n ', ownerOnly: false },
      true,
      { name: 'Shop 2', notes: 'n' },
    ],
    [
      'owner_only from an owner who changed it',
      { name: 'Shop', notes: '', ownerOnly: true },
      true,
      { name: 'Shop', notes: '', owner_only: true },
    ],
    ['never owner_only from a non-owner', { name: 'Shop', notes: '', ownerOnly: true }, false, { name: 'Shop', notes: '' }],
  ])('%s', (_n, form, owner, body) => expect(generalBody(form, saved, owner)).toEqual({ ok: true, body }))

  it('requires a name', () =>
    expect(generalBody({ ...saved, name: ' ' }, saved, true)).toEqual({ ok: false, field: 'name', message: 'Name is required.' }))
})

it('methodology switch texts', () => {
  expect(methodologySwitchText('kanban')).toEqual({
    title: 'Switch to Kanban?',
    body: 'Sprints are hidden, not deleted. Open sprint issues stay where they are on the board.',
    confirm: 'Switch to Kanban',
    done: 'Now a kanban project',
  })
  expect(methodologySwitchText('scrum').body).toBe('Sprints come back as they were.')
})

describe('default board', () => {
  const boards = [
    { repoId: 'r1', repoFullName: 'acme/shop', boardId: 1, title: 'Sprint board' },
    { repoId: 'r2', repoFullName: 'acme/api', boardId: 7, title: 'Bugs' },
  ]
  it.each([
    ['r-1|7', { project_repo_id: 'r-1', board_id: 7 }],
    ['a|b|3', { project_repo_id: 'a|b', board_id: 3 }],
    ['r1|x', null],
    ['|3', null],
  ])('value %j', (v, want) => expect(parseBoardValue(v)).toEqual(want))

  it('names the repository only when there are several', () => {
    expect(boardOptionLabel(boards[1]!, 2)).toBe('Bugs (acme/api)')
    expect(boardOptionLabel(boards[1]!, 1)).toBe('Bugs')
  })
})

describe('bot settings', () => {
  const current = { bot_available: true, auto_issue_on_ci_failed: false, comment_on_resolve: true }
  it('sends every setting but availability, the changed one overwritten', () =>
    expect(settingsBody(current, 'auto_issue_on_ci_failed', true)).toEqual({
      auto_issue_on_ci_failed: true,
      comment_on_resolve: true,
    }))
  it.each([
    [null, { ...current, auto_issue_on_ci_failed: true }],
    [{ auto_issue_on_ci_failed: false }, current],
  ])('merges the answer %j', (answer, want) =>
    expect(mergeSettings(current, { auto_issue_on_ci_failed: true, comment_on_resolve: true }, answer)).toEqual(want),
  )
})

describe('access check', () => {
  it.each([
    ['no_gitea_login', 'No Gitea account linked'],
    ['dev_needs_code_write', 'Developer without code write in acme/shop'],
    ['needs_issue_write', 'Needs write access to issues in acme/shop'],
    ['needs_projects_write', 'Needs write access to projects (boards) in acme/shop'],
    ['info_gitea_admin_rights', 'Has admin rights in Gitea (more than their role needs)'],
    ['something_new', 'something_new'],
  ])('%s', (code, text) => expect(problemText(code, 'acme/shop')).toBe(text))

  const repo = (full_name: string, problems: string[], units: Record<string, string> = {}) => ({ full_name, problems, units })
  const check: AccessCheck = {
    members: [
      { user_id: 'u1', username: 'tara', role: 'dev', repos: ['a/1', 'a/2', 'a/3'].map((r) => repo(r, ['no_gitea_login'])) },
      {
        user_id: 'u2',
        username: 'olivia',
        role: 'pm',
        repos: [repo('a/1', ['info_gitea_admin_rights']), repo('a/2', ['info_gitea_admin_rights'])],
      },
      {
        user_id: 'u3',
        username: 'dmitri',
        role: 'dev',
        repos: [repo('a/1', ['dev_needs_code_write', 'needs_issue_write']), repo('a/2', ['dev_needs_code_write'])],
      },
      { user_id: 'u4', username: 'quinn', role: 'qa', repos: [repo('a/1', [])] },
    ],
  }

  it('lists a member-wide problem once however many repositories report it; repository problems once per repository', () => {
    expect(memberProblems(check.members[0]!)).toEqual([{ text: 'No Gitea account linked', info: false }])
    expect(memberProblems(check.members[1]!)).toEqual([
      { text: 'Has admin rights in Gitea (more than their role needs)', info: true },
    ])
    expect(memberProblems(check.members[2]!).map((p) => p.text)).toEqual([
      'Developer without code write in a/1',
      'Needs write access to issues in a/1',
      'Developer without code write in a/2',
    ])
    expect(memberProblems(check.members[3]!)).toEqual([])
  })

  it('counts only members with a real problem and shows the check time', () => {
    expect(accessSummary(check, new Date(2026, 0, 1, 9, 5))).toBe('2 of 4 members need attention · checked 09:05')
    expect(accessSummary({ members: [check.members[1]!, check.members[3]!] }, new Date(2026, 0, 1, 17, 30))).toBe(
      'Every member has the access their role needs · checked 17:30',
    )
  })

  it('notes one access level per repository when no member has units', () => {
    expect(noUnits(check)).toBe(true)
    expect(noUnits({ members: [{ ...check.members[3]!, repos: [repo('a/1', [], { code: 'write' })] }] })).toBe(false)
  })

  it('shows unit chips in a fixed order, a missing unit as none', () => {
    expect(unitChips({ issues: 'write', code: 'read', actions: 'admin' })).toEqual([
      { unit: 'code', level: 'read' },
      { unit: 'issues', level: 'write' },
      { unit: 'pulls', level: 'none' },
      { unit: 'projects', level: 'none' },
      { unit: 'actions', level: 'admin' },
    ])
    expect(unitChips({})).toEqual([])
  })
})
