import assert from 'node:assert/strict'
import { before, describe, it } from 'node:test'
import { startServer } from './helpers.ts'

const ds = await startServer()
const tokens: Record<string, string> = {}
const as = (who: string, path: string, init: { method?: string; body?: unknown } = {}) =>
  ds.call(path, { ...init, token: tokens[who] })

before(async () => {
  for (const u of ['dmitri', 'quinn', 'paula', 'olivia']) tokens[u] = (await ds.signIn(u)).access_token
})

async function storefront() {
  const projects = (await as('dmitri', '/projects')).body.data as {
    name: string
    repos: { id: string; full_name: string }[]
    client_id: string
  }[]
  const p = projects.find((x) => x.name === 'Acme storefront')!
  const repo = p.repos.find((r) => r.full_name === 'acme/storefront')!
  const boards = (await as('dmitri', `/project-repos/${repo.id}/boards`)).body.data as { id: number }[]
  return { repo, boardId: boards[0]!.id, clientId: p.client_id }
}

describe('boards', () => {
  it('moves a card by sorting; into Done closes the issue for every screen, out of it reopens', async () => {
    const { repo, boardId } = await storefront()
    const path = `/project-repos/${repo.id}/boards/${boardId}`
    const board = (await as('dmitri', path)).body.data
    assert.equal(board.my_role, 'dev')
    const backlog = board.columns[0]
    const done = board.columns.find((c: { title: string }) => c.title === 'Done')
    const card = backlog.issues[1]
    assert.equal(
      (await as('dmitri', `${path}/move`, { body: { issue_number: card.number, column_id: backlog.id, sorting: 3 } })).status,
      200,
    )
    const after = (await as('dmitri', path)).body.data
    assert.equal(after.columns[0].issues[3].number, card.number)

    await as('dmitri', `${path}/move`, { body: { issue_number: card.number, column_id: done.id, sorting: 0 } })
    const issues = (await as('dmitri', `/issues?all=true&state=closed`)).body.data.items as {
      number: number
      repo_full_name: string
    }[]
    assert.ok(issues.some((i) => i.number === card.number && i.repo_full_name === 'acme/storefront'))
    await as('dmitri', `${path}/move`, { body: { issue_number: card.number, column_id: backlog.id, sorting: 0 } })
    assert.equal((await as('dmitri', path)).body.data.columns[0].issues[0].state, 'open')
  })

  it('refuses moves to PM and outside the QA column to QA, with the codes the client maps', async () => {
    const { repo, boardId } = await storefront()
    const path = `/project-repos/${repo.id}/boards/${boardId}`
    const board = (await as('quinn', path)).body.data
    assert.equal(board.my_role, 'qa')
    const backlog = board.columns[0]
    const qa = board.columns.find((c: { id: number }) => c.id === board.qa_column_id)
    const r1 = await as('quinn', `${path}/move`, {
      body: { issue_number: backlog.issues[0].number, column_id: qa.id, sorting: 0 },
    })
    assert.deepEqual([r1.status, r1.body.code], [403, 'qa_column_only'])
    const r2 = await as('quinn', `${path}/move`, { body: { issue_number: qa.issues[0].number, column_id: qa.id, sorting: 0 } })
    assert.equal(r2.status, 200)
    const r3 = await as('paula', `${path}/move`, {
      body: { issue_number: backlog.issues[0].number, column_id: backlog.id, sorting: 1 },
    })
    assert.equal(r3.body.code, 'move_not_allowed')
  })

  it('manages columns and settings; a client without boards answers 404', async () => {
    const { repo, boardId } = await storefront()
    const path = `/project-repos/${repo.id}/boards/${boardId}`
    const col = (await as('dmitri', `${path}/columns`, { body: { title: 'Blocked', color: 'EF4444' } })).body.data
    assert.deepEqual([col.title, col.color], ['Blocked', '#ef4444'])
    assert.equal((await as('dmitri', `${path}/columns/${col.id}`, { method: 'PATCH', body: { title: '' } })).status, 400)
    assert.equal((await as('dmitri', `${path}/columns/${col.id}/default`, { method: 'POST' })).status, 200)
    assert.equal((await as('dmitri', `${path}/columns/${col.id}`, { method: 'DELETE' })).body.code, 'gitea_conflict')
    const ids = (await as('dmitri', path)).body.data.columns.map((c: { id: number }) => c.id)
    assert.equal((await as('dmitri', `${path}/columns/order`, { body: { column_ids: ids.slice(1) } })).status, 400)
    assert.equal(
      (await as('dmitri', `${path}/settings`, { method: 'PUT', body: { intake_column_ids: [ids[0]], qa_column_id: null } }))
        .status,
      200,
    )
    assert.equal(
      (await as('paula', `${path}/settings`, { method: 'PUT', body: { intake_column_ids: [], qa_column_id: ids[1] } })).status,
      403,
    )

    const clients = (await as('olivia', '/clients')).body.data as { id: string; name: string }[]
    const greenleaf = clients.find((c) => c.name.startsWith('Greenleaf'))!
    assert.equal((await as('olivia', `/clients/${greenleaf.id}/boards`)).status, 404)
    const acme = clients.find((c) => c.name === 'Acme Outdoor')!
    const client = (await as('olivia', `/clients/${acme.id}/boards`)).body.data
    const cb = (await as('olivia', `/clients/${acme.id}/boards/${client[0].id}`)).body.data
    assert.ok(
      new Set(cb.columns.flatMap((c: { issues: { repo_full_name: string }[] }) => c.issues.map((i) => i.repo_full_name))).size >
        1,
    )
  })

  it('labels: status and apply', async () => {
    const projects = (await as('dmitri', '/projects')).body.data as { name: string; repos: { id: string }[] }[]
    const ds2 = projects.find((p) => p.name === 'Design system')!.repos[0]!.id
    const missing = (await as('dmitri', `/project-repos/${ds2}/labels/qx-status`)).body.data.missing
    assert.equal(missing.length, 8)
    assert.equal((await as('dmitri', `/project-repos/${ds2}/labels/apply-qx`, { method: 'POST' })).status, 200)
    assert.deepEqual((await as('dmitri', `/project-repos/${ds2}/labels/qx-status`)).body.data.missing, [])
  })
})
