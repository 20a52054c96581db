import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import { accessCheck, addRepo, createRepoFor, emptyGitea, setRights } from '../src/areas/projects/giteaModel.ts'

describe('Gitea model', () => {
  it('names a new repository after the project, with a number when the name is taken', () => {
    const g = emptyGitea()
    addRepo(g, 'studio/web-shop')
    assert.equal(createRepoFor(g, 'studio', 'Web shop', '').full_name, 'studio/web-shop-2')
    assert.equal(createRepoFor(g, 'studio', '???', '').full_name, 'studio/project')
    assert.deepEqual(g.orgs, ['studio'])
  })

  it('checks each role against the rights per unit, or against one level per repository', () => {
    const g = emptyGitea()
    for (const r of ['a/one', 'a/two']) addRepo(g, r)
    const w = { code: 'write', issues: 'write', pulls: 'write', projects: 'write', actions: 'read' } as const
    setRights(g, 'dev', 'a/one', 'write', { ...w, code: 'read' })
    setRights(g, 'dev', 'a/two', 'write', w)
    setRights(g, 'qa', 'a/one', 'read', { issues: 'read' })
    setRights(g, 'boss', 'a/one', 'admin', { code: 'admin' })
    const members = [
      { user_id: '1', username: 'dev', gitea_login: 'DEV', role: 'dev' as const },
      { user_id: '2', username: 'qa', gitea_login: 'qa', role: 'qa' as const },
      { user_id: '3', username: 'nobody', gitea_login: '', role: 'pm' as const },
      { user_id: '4', username: 'boss', gitea_login: 'boss', role: 'read' as const },
    ]
    const problems = (check: ReturnType<typeof accessCheck>) =>
      check.map((m) => m.repos.map((r: { problems: string[] }) => r.problems))
    const check = accessCheck(g, members, ['a/one', 'a/two'])
    assert.deepEqual(problems(check), [
      [['dev_needs_code_write'], []],
      [['needs_issue_write'], ['needs_issue_write']],
      [['no_gitea_login'], ['no_gitea_login']],
      [['info_gitea_admin_rights'], []],
    ])
    assert.deepEqual(check[0]!.repos[0]!.units, {
      code: 'read',
      issues: 'write',
      pulls: 'write',
      projects: 'write',
      actions: 'read',
    })
    assert.deepEqual(check[1]!.repos[1]!.units, {
      code: 'none',
      issues: 'none',
      pulls: 'none',
      projects: 'none',
      actions: 'none',
    })

    g.unit_rights = false
    const flat = accessCheck(g, members, ['a/one'])
    assert.deepEqual(problems(flat), [[[]], [['needs_issue_write']], [['no_gitea_login']], [['info_gitea_admin_rights']]])
    assert.ok(flat.every((m) => m.repos.every((r: { units: object }) => Object.keys(r.units).length === 0)))
  })
})
