import assert from 'node:assert/strict'
import { beforeEach, describe, it } from 'node:test'
import { startServer } from './helpers.ts'

const ds = await startServer()
const tokens: Record<string, string> = {}
const as = (who: string, path: string, init: { method?: string; body?: unknown } = {}) =>
  ds.call(path, { ...init, token: tokens[who] })
const data = async (who: string, path: string) => (await as(who, path)).body.data

let ids: Record<string, string> = {}
// A reset ends every session, so each test signs in afresh.
beforeEach(async () => {
  await ds.dev.reset()
  for (const u of ['olivia', 'paula', 'dmitri', 'priya', 'rory']) tokens[u] = (await ds.signIn(u)).access_token
  const list = (await data('olivia', '/projects')) as { id: string; name: string }[]
  ids = Object.fromEntries(list.map((p) => [p.name, p.id]))
})

describe('project creation in Gitea', () => {
  const client = async (name: string) =>
    ((await data('olivia', '/clients')) as { id: string; name: string; is_internal: boolean }[]).find((c) => c.name === name)!.id

  it('adds a board to a linked repository only when asked to, and says so otherwise', async () => {
    const internal = await client('Brightforge Digital')
    const kept = await as('olivia', `/clients/${internal}/projects`, {
      body: {
        name: 'Kept',
        notes: '',
        methodology: 'scrum',
        create_repo: false,
        link_repo: 'nordic/warehouse-api',
        board_template: 'scrum',
      },
    })
    assert.deepEqual(kept.body.data.setup, {
      errors: [],
      notices: ['nordic/warehouse-api already has a board, so no scrum board was added.'],
    })
    const p = await data('olivia', `/projects/${kept.body.data.id}`)
    // Linked, the repository's boards are the project's, on its Board section.
    const boards = await data('olivia', `/project-repos/${p.repos[0].id}/boards`)
    assert.deepEqual(
      boards.map((b: { title: string }) => b.title),
      ['Kanban', 'Bugs'],
    )
    assert.deepEqual(p.default_board, { project_repo_id: p.repos[0].id, board_id: boards[0].id })
    assert.deepEqual(
      (await data('olivia', '/gitea/repos/nordic/warehouse-api/boards')).map((b: { id: number }) => b.id),
      boards.map((b: { id: number }) => b.id),
    )

    const added = await as('olivia', `/clients/${internal}/projects`, {
      body: {
        name: 'Added',
        notes: '',
        methodology: 'kanban',
        create_repo: false,
        link_repo: 'acme/marketing-site',
        board_template: 'kanban',
        add_board_anyway: true,
      },
    })
    assert.deepEqual(added.body.data.setup, { errors: [], notices: [] })
    const titles = (await data('olivia', '/gitea/repos/acme/marketing-site/boards')).map((b: { title: string }) => b.title)
    assert.deepEqual(titles, ['Marketing', 'Kanban'])
    const made = await data('olivia', `/projects/${added.body.data.id}`)
    const kanban = await data('olivia', `/project-repos/${made.repos[0].id}/boards/${made.default_board.board_id}`)
    assert.deepEqual(
      [kanban.title, kanban.columns.map((col: { title: string }) => col.title)],
      ['Kanban', ['Backlog', 'To Do', 'In Progress', 'In Review', 'Done']],
    )
  })

  it('creates repositories only for a connected Gitea account, in the company’s organisation', async () => {
    const body = { name: 'Shop', notes: '', methodology: 'scrum', create_repo: true, board_template: 'scrum' }
    const priya = await as('priya', `/clients/${await client('Greenleaf Clinics')}/projects`, { body })
    assert.deepEqual([priya.status, priya.body.code], [403, 'gitea_not_connected'])
    assert.equal((await data('olivia', '/gitea/status')).repo_org, 'brightforge')
    const made = await as('olivia', `/clients/${await client('Acme Outdoor')}/projects`, { body })
    assert.equal((await data('olivia', `/projects/${made.body.data.id}`)).repos[0].full_name, 'brightforge/shop')
  })
})

describe('project settings', () => {
  it('keeps the bot switches, and refuses them without a bot', async () => {
    const id = ids['Patient portal']!
    assert.deepEqual(await data('olivia', `/projects/${id}/settings`), {
      bot_available: true,
      auto_issue_on_ci_failed: false,
      comment_on_resolve: false,
    })
    const put = await as('olivia', `/projects/${id}/settings`, {
      method: 'PUT',
      body: { auto_issue_on_ci_failed: true, comment_on_resolve: false },
    })
    assert.deepEqual(put.body.data, { bot_available: true, auto_issue_on_ci_failed: true, comment_on_resolve: false })
    await ds.dev.gitea({ bot: false })
    assert.equal((await data('olivia', `/projects/${id}/settings`)).bot_available, false)
    assert.equal(
      (await as('olivia', `/projects/${id}/settings`, { method: 'PUT', body: { comment_on_resolve: true } })).status,
      409,
    )
    assert.equal((await as('rory', `/projects/${id}/settings`)).status, 403)
  })

  it('sets the default board to one of the project’s own boards', async () => {
    const id = ids['Acme storefront']!
    const p = await data('olivia', `/projects/${id}`)
    const repo = p.repos[0].id
    const second = await as('olivia', `/project-repos/${repo}/boards`, { body: { title: 'Support', template: 'kanban' } })
    const boards = await data('olivia', `/project-repos/${repo}/boards`)
    assert.deepEqual(
      boards.map((b: { title: string }) => b.title),
      ['Sprint board', 'Support'],
    )
    assert.deepEqual(
      (await data('olivia', '/gitea/repos/acme/storefront/boards')).map((b: { title: string }) => b.title),
      ['Sprint board', 'Support'],
    )
    const patch = (board_id: unknown, project_repo_id = repo) =>
      as('olivia', `/projects/${id}`, { method: 'PATCH', body: { default_board: { project_repo_id, board_id } } })
    assert.equal(second.status, 201)
    assert.deepEqual((await patch(boards[1].id)).body.data.default_board, { project_repo_id: repo, board_id: boards[1].id })
    assert.equal((await patch(999_999)).status, 400)
    assert.equal((await patch(boards[0].id, 'elsewhere')).status, 400)
  })
})

describe('members and their Gitea access', () => {
  it('lists the members with every project role, and changes one through the member’s scope', async () => {
    const id = ids['Patient portal']!
    const members = (await data('olivia', `/projects/${id}/members`)) as { id: string; username: string; role?: string }[]
    assert.deepEqual(
      members.map((m) => `${m.username}:${m.role}`),
      ['dmitri:dev', 'paula:pm', 'priya:dev', 'quinn:qa', 'rory:read'],
    )
    const quinn = members.find((m) => m.username === 'quinn')!
    const scope = await data('olivia', `/users/${quinn.id}/scope`)
    assert.equal(scope.project_roles[id], 'qa')
    const put = await as('olivia', `/users/${quinn.id}/scope`, {
      method: 'PUT',
      body: { ...scope, project_roles: { ...scope.project_roles, [id]: 'dev' } },
    })
    assert.equal(put.status, 200)
    assert.equal(
      ((await data('olivia', `/projects/${id}/members`)) as { username: string; role?: string }[]).find(
        (m) => m.username === 'quinn',
      )!.role,
      'dev',
    )
    assert.equal(
      (await as('olivia', `/users/${quinn.id}/scope`, { method: 'PUT', body: { ...scope, project_roles: { [id]: 'boss' } } }))
        .status,
      400,
    )
    assert.equal((await as('dmitri', `/users/${quinn.id}/scope`)).status, 403)
    const greenleaf = ((await data('olivia', '/clients')) as { id: string; name: string }[]).find(
      (c) => c.name === 'Greenleaf Clinics',
    )!.id
    assert.ok(
      ((await data('olivia', `/clients/${greenleaf}/members`)) as { username: string }[]).some((m) => m.username === 'rory'),
    )
  })

  it('checks roles against rights per unit, per repository, and says when it cannot', async () => {
    const id = ids['Acme storefront']!
    const check = (await data('olivia', `/projects/${id}/access-check`)) as {
      members: { username: string; repos: { full_name: string; problems: string[]; units: Record<string, string> }[] }[]
    }
    const of = (u: string) => check.members.find((m) => m.username === u)!.repos
    assert.deepEqual(
      of('tara').map((r) => [r.full_name, r.problems]),
      [
        ['acme/storefront', []],
        ['acme/storefront-api', ['dev_needs_code_write', 'needs_issue_write', 'needs_projects_write']],
      ],
    )
    assert.deepEqual(of('paula')[0]!.units, { code: 'read', issues: 'write', pulls: 'read', projects: 'write', actions: 'read' })
    await ds.dev.gitea({ unit_rights: false })
    const flat = (await data('olivia', `/projects/${id}/access-check`)) as typeof check
    assert.ok(flat.members.every((m) => m.repos.every((r) => Object.keys(r.units).length === 0)))
    await ds.dev.gitea({ permissions_readable: false })
    const refused = await as('olivia', `/projects/${id}/access-check`)
    assert.deepEqual([refused.status, refused.body.code], [502, 'gitea_permission_unavailable'])
    assert.equal((await as('dmitri', `/projects/${id}/access-check`)).status, 403)
    await ds.dev.settings({ gitea_configured: false })
    assert.equal((await as('olivia', `/projects/${id}/access-check`)).status, 503)
  })
})

it('scales to 300 more projects with 600 repositories', async () => {
  await ds.dev.reset('projects-scale')
  tokens['olivia'] = (await ds.signIn('olivia')).access_token
  const list = (await data('olivia', '/projects')) as { repos: unknown[] }[]
  assert.ok(list.length >= 300)
  assert.ok(list.reduce((n, p) => n + p.repos.length, 0) >= 600)
})
