import assert from 'node:assert/strict'
import { before, describe, it } from 'node:test'
import { startServer } from './helpers.ts'

// One model: what the issue sheet or a board changes is what My work and the issue lists show.
const ds = await startServer()
const tokens: Record<string, string> = {}
const as = (who: string, path: string, init: { method?: string; body?: unknown } = {}) =>
  ds.call(path, { ...init, token: tokens[who] })
type Ref = { repo_full_name: string; number: number }
const refs = (list: Ref[]) => list.map((i) => `${i.repo_full_name}#${i.number}`)
const day = (offset: number) => new Date(Date.now() + offset * 86_400_000).toISOString().slice(0, 10)

before(async () => {
  for (const u of ['olivia', 'dmitri']) tokens[u] = (await ds.signIn(u)).access_token
})

async function storefront() {
  const projects = (await as('dmitri', '/projects')).body.data as { name: string; repos: { id: string; full_name: string }[] }[]
  return projects.find((x) => x.name === 'Acme storefront')!.repos.find((r) => r.full_name === 'acme/storefront')!
}
const work = async (who: string) =>
  (await as(who, '/me/work')).body.data as Record<'assigned' | 'due_soon', (Ref & { title: string; due_date: string | null })[]>
const listed = async (query: string) => refs((await as('olivia', `/issues?all=true&per_page=100&${query}`)).body.data.items)

describe('one model of issues', () => {
  it('closing an issue in the sheet takes it off My work and the overdue list and into the closed list', async () => {
    const repo = await storefront()
    const ref = 'acme/storefront#218'
    const before = await work('olivia')
    assert.ok(refs(before.assigned).includes(ref) && refs(before.due_soon).includes(ref))
    assert.ok((await listed('state=open&overdue=1')).includes(ref))

    const r = await as('olivia', `/project-repos/${repo.id}/issues/218`, { method: 'PATCH', body: { state: 'closed' } })
    assert.equal(r.status, 200)
    const after = await work('olivia')
    assert.ok(!refs(after.assigned).includes(ref) && !refs(after.due_soon).includes(ref))
    assert.ok(!refs((await work('dmitri')).assigned).includes(ref), 'every assignee sees it go')
    assert.ok(!(await listed('state=open&overdue=1')).includes(ref))
    assert.ok((await listed('state=closed')).includes(ref))
  })

  it('a sheet edit of title and due date shows in My work', async () => {
    const repo = await storefront()
    const ref = 'acme/storefront#229'
    assert.ok(!refs((await work('olivia')).assigned).includes(ref), 'tara’s issue to begin with')
    await as('olivia', `/project-repos/${repo.id}/issues/229`, {
      method: 'PATCH',
      body: { title: 'Share a wishlist', assignees: ['olivia'], due_date: day(1) },
    })
    const w = await work('olivia')
    const item = w.due_soon.find((i) => `${i.repo_full_name}#${i.number}` === ref)
    assert.deepEqual([item?.title, item?.due_date, refs(w.assigned).includes(ref)], ['Share a wishlist', day(1), true])
  })

  it('moving a card to Done closes it for My work and the lists; back out reopens it', async () => {
    const repo = await storefront()
    const boards = (await as('dmitri', `/project-repos/${repo.id}/boards`)).body.data as { id: number }[]
    const path = `/project-repos/${repo.id}/boards/${boards[0]!.id}`
    const board = (await as('dmitri', path)).body.data as {
      columns: { id: number; title: string; issues: (Ref & { state: string; assignees: { login: string }[] })[] }[]
    }
    const done = board.columns.find((c) => c.title === 'Done')!
    const card = board.columns
      .flatMap((c) => c.issues)
      .find((i) => i.state === 'open' && i.assignees.some((a) => a.login === 'dmitri'))!
    const ref = `${card.repo_full_name}#${card.number}`
    assert.ok(refs((await work('dmitri')).assigned).includes(ref))

    assert.equal(
      (await as('dmitri', `${path}/move`, { body: { issue_number: card.number, column_id: done.id, sorting: 0 } })).status,
      200,
    )
    assert.ok(!refs((await work('dmitri')).assigned).includes(ref))
    assert.ok((await listed('state=closed')).includes(ref) && !(await listed('state=open')).includes(ref))

    await as('dmitri', `${path}/move`, { body: { issue_number: card.number, column_id: board.columns[0]!.id, sorting: 0 } })
    assert.ok(refs((await work('dmitri')).assigned).includes(ref))
  })
})

describe('one model of labels', () => {
  const labelNames = async (repoId: string) =>
    ((await as('dmitri', `/project-repos/${repoId}/labels`)).body.data as { name: string }[]).map((l) => l.name)
  const missing = async (repoId: string) =>
    ((await as('dmitri', `/project-repos/${repoId}/labels/qx-status`)).body.data.missing as unknown[]).length

  it('labels added on a board are the ones an issue edit may use', async () => {
    const projects = (await as('dmitri', '/projects')).body.data as { name: string; repos: { id: string }[] }[]
    const repo = projects.find((p) => p.name === 'Design system')!.repos[0]!.id
    const issues = (await as('dmitri', `/project-repos/${repo}/issues?state=all`)).body.data.items as { number: number }[]
    const edit = () =>
      as('dmitri', `/project-repos/${repo}/issues/${issues[0]!.number}`, { method: 'PATCH', body: { type: 'bug' } })
    assert.equal((await edit()).body.code, 'qx_labels_missing')
    await as('dmitri', `/project-repos/${repo}/labels/apply-qx`, { method: 'POST' })
    const r = await edit()
    assert.equal(r.status, 200)
    assert.ok((r.body.data.labels as { name: string }[]).some((l) => l.name === 'type/bug'))
    assert.equal((await labelNames(repo)).filter((n) => n === 'type/bug').length, 1)
  })

  it('a repository made or linked with a project comes with its labels in Gitea', async () => {
    const clients = (await as('olivia', '/clients')).body.data as { id: string; name: string }[]
    const acme = clients.find((c) => c.name === 'Acme Outdoor')!.id
    const create = (body: Record<string, unknown>) =>
      as('olivia', `/clients/${acme}/projects`, { body: { notes: '', methodology: 'kanban', board_template: null, ...body } })
    const made = (await create({ name: 'Label check', create_repo: true })).body.data
    const madeRepo = (await as('olivia', `/projects/${made.id}`)).body.data.repos[0].id
    assert.equal(await missing(madeRepo), 0)
    const linked = (await create({ name: 'Linked labels', create_repo: false, link_repo: 'acme/marketing-site' })).body.data
    const linkedRepo = (await as('olivia', `/projects/${linked.id}`)).body.data.repos[0].id
    assert.ok((await labelNames(linkedRepo)).includes('frontend'))
  })
})

describe('the scale board', async () => {
  const scale = await startServer({ fixture: 'boards-scale' })
  it('its cards are stored issues: a move to Done closes the issue itself', async () => {
    const token = (await scale.signIn('dmitri')).access_token
    const call = (path: string, init: { method?: string; body?: unknown } = {}) => scale.call(path, { ...init, token })
    const projects = (await call('/projects')).body.data as {
      name: string
      default_board: { project_repo_id: string; board_id: number }
    }[]
    const { project_repo_id: repo, board_id: id } = projects.find((p) => p.name === 'Acme storefront')!.default_board
    const board = (await call(`/project-repos/${repo}/boards/${id}`)).body.data as {
      columns: { id: number; title: string; issues: { number: number }[] }[]
    }
    assert.equal(board.columns.flatMap((c) => c.issues).length, 1000)
    const done = board.columns.find((c) => c.title === 'Done')!
    const card = board.columns[0]!.issues[0]!.number
    assert.equal(
      (await call(`/project-repos/${repo}/boards/${id}/move`, { body: { issue_number: card, column_id: done.id, sorting: 0 } }))
        .status,
      200,
    )
    const issue = (await call(`/project-repos/${repo}/issues/${card}`)).body.data
    assert.deepEqual([issue.number, issue.state], [card, 'closed'])
  })
})
