import assert from 'node:assert/strict'
import { before, describe, it } from 'node:test'
import { SCALE_CLOSED_ISSUES, SCALE_OPEN_ISSUES } from '../src/areas/issues/scaleFixture.ts'
import { startServer } from './helpers.ts'

const ds = await startServer({ fixture: 'issues-scale' })
const tokens: Record<string, string> = {}
const as = (who: string, path: string, init: { method?: string; body?: unknown } = {}) =>
  ds.call(path, { ...init, token: tokens[who] })
let tracking = ''
let trackingRepo = ''
let store = ''

before(async () => {
  for (const u of ['olivia', 'dmitri']) tokens[u] = (await ds.signIn(u)).access_token
  const projects = (await as('olivia', '/projects')).body.data as { id: string; name: string; repos: { id: string }[] }[]
  const t = projects.find((p) => p.name === 'Shipment tracking')!
  tracking = t.id
  trackingRepo = t.repos[0]!.id
  store = projects.find((p) => p.name === 'Acme storefront')!.id
})

type Row = {
  number: number
  priority: string | null
  story_points: number | null
  due_date: string | null
  state: string
  sprint: unknown
  blocked: boolean
}

describe('issue list queries', () => {
  it('pages a project and a repository with the same filters and totals', async () => {
    const one = (await as('olivia', `/issues?project_id=${tracking}`)).body.data
    const two = (await as('olivia', `/issues?project_id=${tracking}&page=2`)).body.data
    assert.equal(one.per_page, 50)
    assert.ok(one.total > SCALE_OPEN_ISSUES)
    assert.equal(one.items.length, 50)
    const seen = new Set([...one.items, ...two.items].map((i: Row) => i.number))
    assert.equal(seen.size, 100)
    const repo = (await as('olivia', `/project-repos/${trackingRepo}/issues?state=closed&page=1`)).body.data
    assert.ok(repo.total >= SCALE_CLOSED_ISSUES)
    assert.ok(repo.items.every((i: Row) => i.state === 'closed'))
  })

  it('orders by priority, points and due date, and says when only the newest 200 were sorted', async () => {
    const rank = { urgent: 0, high: 1, medium: 2, low: 3 } as Record<string, number>
    const cases: [string, (a: Row, b: Row) => boolean][] = [
      ['priority', (a, b) => (rank[a.priority ?? ''] ?? 4) <= (rank[b.priority ?? ''] ?? 4)],
      ['points', (a, b) => (a.story_points ?? -1) >= (b.story_points ?? -1)],
      ['due', (a, b) => b.due_date === null || (a.due_date !== null && a.due_date <= b.due_date)],
    ]
    for (const [sort, inOrder] of cases) {
      const r = (await as('olivia', `/issues?project_id=${tracking}&sort=${sort}&per_page=100`)).body.data
      assert.equal(r.truncated, true, sort)
      for (let k = 1; k < r.items.length; k++) assert.ok(inOrder(r.items[k - 1], r.items[k]), `${sort} at ${k}`)
    }
    // A small project is sorted whole.
    const small = (await as('olivia', `/issues?project_id=${store}&sort=priority`)).body.data
    assert.equal(small.truncated, false)
    assert.equal((await as('olivia', `/issues?project_id=${tracking}`)).body.data.truncated, false)
  })

  it('filters by blocked, sprint none, label, repository and refuses unknown values', async () => {
    const blocked = (await as('olivia', `/issues?project_id=${store}&blocked=1&state=all`)).body.data.items as Row[]
    assert.ok(blocked.length > 0 && blocked.every((i) => i.blocked))
    const none = (await as('olivia', `/issues?project_id=${store}&sprint=none`)).body.data
    assert.ok(none.items.every((i: Row) => i.sprint === null))
    assert.equal((await as('olivia', `/issues?project_id=${store}&sprint=nope`)).body.data.total, 0)
    const frontend = (await as('olivia', `/issues?project_id=${tracking}&label=frontend&state=all`)).body.data
    assert.ok(
      frontend.total > 0 &&
        frontend.items.every((i: { labels: { name: string }[] }) => i.labels.some((l) => l.name === 'frontend')),
    )
    for (const bad of ['sort=stars', 'state=done', 'page=0', 'per_page=x'])
      assert.equal((await as('olivia', `/issues?project_id=${store}&${bad}`)).status, 400, bad)
  })
})

describe('saved views', () => {
  it('saves, lists, renames, shares and deletes a view; others see only shared ones and cannot change them', async () => {
    const made = await as('dmitri', '/views', {
      method: 'POST',
      body: { name: '  My bugs ', scope: 'project', scope_id: store, query: { type: 'bug', q: '' }, shared: false },
    })
    assert.equal(made.status, 201)
    assert.deepEqual([made.body.data.name, made.body.data.query, made.body.data.mine], ['My bugs', { type: 'bug' }, true])
    const id = made.body.data.id
    const list = (await as('dmitri', `/views?scope=project&scope_id=${store}`)).body.data as {
      id: string
      mine: boolean
      owner_username: string
      shared: boolean
    }[]
    // Own first, then Olivia's shared one.
    assert.deepEqual(
      list.map((v) => [v.mine, v.owner_username]),
      [
        [true, 'dmitri'],
        [false, 'olivia'],
      ],
    )
    assert.ok(!(await as('olivia', '/views')).body.data.some((v: { id: string }) => v.id === id))
    assert.equal((await as('dmitri', `/views/${id}`, { method: 'PATCH', body: { shared: true, name: 'Bugs only' } })).status, 200)
    const forOlivia = (await as('olivia', '/views')).body.data.find((v: { id: string }) => v.id === id)
    assert.deepEqual([forOlivia.name, forOlivia.mine, forOlivia.shared], ['Bugs only', false, true])
    assert.equal((await as('olivia', `/views/${id}`, { method: 'DELETE' })).status, 403)
    assert.equal((await as('dmitri', `/views/${id}`, { method: 'DELETE' })).status, 200)
    assert.equal((await as('dmitri', `/views/${id}`, { method: 'DELETE' })).status, 404)
  })

  it('refuses a missing or long name, keys a view does not keep and a project the caller cannot see', async () => {
    const post = (body: unknown) => as('dmitri', '/views', { method: 'POST', body })
    const base = { name: 'x', scope: 'project', scope_id: store, query: {}, shared: false }
    const bads: unknown[] = [
      { ...base, name: '  ' },
      { ...base, name: 'n'.repeat(61) },
      { ...base, query: { repo: 'a' } },
      { ...base, query: { issue: 'r:1' } },
      { ...base, query: { type: 1 } },
      { ...base, scope_id: tracking },
      { ...base, scope: 'client' },
    ]
    for (const b of bads) assert.equal((await post(b)).status, 400, JSON.stringify(b))
    assert.equal((await post({ ...base, name: 'n'.repeat(60) })).status, 201)
  })
})
