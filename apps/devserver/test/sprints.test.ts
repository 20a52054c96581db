import assert from 'node:assert/strict'
import { beforeEach, it } from 'node:test'
import { startServer } from './helpers.ts'

const ds = await startServer()
const tokens: Record<string, string> = {}
const as = (who: string, path: string, init: { method?: string; body?: unknown } = {}) =>
  ds.call(path, { ...init, token: tokens[who] })
const data = async (who: string, path: string) => (await as(who, path)).body.data

type S = { id: string; name: string; state: string; progress: unknown; failed_repos?: { repo_full_name: string }[] }
let store = ''
let repos: Record<string, string> = {}
beforeEach(async () => {
  await ds.dev.reset()
  for (const u of ['olivia', 'rory']) tokens[u] = (await ds.signIn(u)).access_token
  const list = (await data('olivia', '/projects')) as { id: string; name: string; repos: { id: string; full_name: string }[] }[]
  const p = list.find((x) => x.name === 'Acme storefront')!
  store = p.id
  repos = Object.fromEntries(p.repos.map((r) => [r.full_name, r.id]))
})

const sprintsOf = async () => (await data('olivia', `/sprints?scope=project&scope_id=${store}`)) as S[]
const backlog = async () =>
  (
    (await data('olivia', `/issues?project_id=${store}&state=open&sprint=none&sort=priority`)) as {
      items: { number: number; priority: string }[]
    }
  ).items

it('lists a scope’s sprints active first, planned next, closed newest first, with their history', async () => {
  const list = await sprintsOf()
  assert.deepEqual(
    list.map((s) => `${s.name}:${s.state}`),
    ['Sprint 14:active', 'Sprint 15:planned', 'Sprint 13:closed', 'Sprint 12:closed', 'Sprint 11:closed', 'Sprint 10:closed'],
  )
  assert.equal(list[1]!.progress, null)
  const active = list[0]!
  assert.equal(((await data('olivia', `/sprints/${active.id}/burndown`)) as unknown[]).length, 30)
  const velocity = (await data('olivia', `/sprints/velocity?scope=project&scope_id=${store}&limit=6`)) as {
    name: string
    completed_points: number
  }[]
  assert.deepEqual(
    velocity.map((v) => v.name),
    ['Sprint 10', 'Sprint 11', 'Sprint 12', 'Sprint 13'],
  )
  assert.equal((await as('olivia', '/sprints?scope=team&scope_id=x')).status, 400)
  // The issue list and the sprint agree on membership.
  const detail = await data('olivia', `/sprints/${active.id}`)
  assert.deepEqual(
    detail.issues.map((i: { sprint: { id: string } }) => i.sprint.id),
    detail.issues.map(() => active.id),
  )
  assert.deepEqual(
    (await backlog()).map((i) => i.priority),
    ['medium', 'low', 'low'],
  )
})

it('plans, fills, starts and closes a sprint, carrying the open issues over', async () => {
  const created = await as('olivia', '/sprints', {
    method: 'POST',
    body: { name: ' Sprint 16 ', goal: '', start_date: '2030-01-07', end_date: '2030-01-20', scope: 'project', scope_id: store },
  })
  assert.equal(created.status, 201)
  const s16 = created.body.data as S
  assert.equal(s16.name, 'Sprint 16')
  assert.deepEqual(s16.failed_repos, [])
  const [first, second] = await backlog()
  for (const i of [first!, second!]) {
    const r = await as('olivia', `/sprints/${s16.id}/issues`, {
      method: 'POST',
      body: { project_repo_id: repos['acme/storefront'], issue_number: i.number },
    })
    if (r.status === 404)
      await as('olivia', `/sprints/${s16.id}/issues`, {
        method: 'POST',
        body: { project_repo_id: repos['acme/storefront-api'], issue_number: i.number },
      })
  }
  assert.equal((await backlog()).length, 1)

  const [active] = await sprintsOf()
  assert.equal((await as('olivia', `/sprints/${s16.id}/start`, { method: 'POST' })).body.code, 'sprint_active')
  assert.equal(
    (await as('olivia', `/sprints/${s16.id}/close`, { method: 'POST', body: { carry_over_to: 'backlog' } })).body.code,
    'sprint_not_active',
  )

  await ds.dev.milestoneFailures(['acme/storefront-api'])
  const closed = await as('olivia', `/sprints/${active!.id}/close`, { method: 'POST', body: { carry_over_to: s16.id } })
  assert.equal(closed.status, 200)
  assert.deepEqual(closed.body.data.failed_repos, [{ repo_full_name: 'acme/storefront-api' }])
  const report = await data('olivia', `/sprints/${active!.id}/report`)
  assert.equal(report.live, false)
  assert.equal(report.carried_over, 5)
  const moved = await data('olivia', `/sprints/${s16.id}`)
  assert.equal(moved.issues.length, 7)

  const started = await as('olivia', `/sprints/${s16.id}/start`, { method: 'POST' })
  assert.equal(started.body.data.state, 'active')
  const velocity = (await data('olivia', `/sprints/velocity?scope=project&scope_id=${store}`)) as { name: string }[]
  assert.deepEqual(
    velocity.map((v) => v.name),
    ['Sprint 10', 'Sprint 11', 'Sprint 12', 'Sprint 13', 'Sprint 14'],
  )
  assert.equal(
    (await as('olivia', `/sprints/${active!.id}`, { method: 'PATCH', body: { name: 'Again' } })).body.code,
    'sprint_closed',
  )
})

it('refuses bad plans: dates, kanban projects and people who cannot plan', async () => {
  const body = (extra: Record<string, unknown>) => ({
    name: 'X',
    goal: '',
    start_date: '2030-01-07',
    end_date: '2030-01-07',
    scope: 'project',
    scope_id: store,
    ...extra,
  })
  assert.equal((await as('olivia', '/sprints', { method: 'POST', body: body({}) })).status, 201)
  const early = await as('olivia', '/sprints', { method: 'POST', body: body({ end_date: '2030-01-06' }) })
  assert.equal(early.body.error, 'end_date: The end date must be on or after the start date.')
  assert.equal((await as('olivia', '/sprints', { method: 'POST', body: body({ start_date: '2030-02-30' }) })).status, 400)
  const list = (await data('olivia', '/projects')) as { id: string; methodology: string }[]
  const kanban = list.find((p) => p.methodology === 'kanban')!.id
  assert.equal((await as('olivia', '/sprints', { method: 'POST', body: body({ scope_id: kanban }) })).status, 400)
  const reader = await as('rory', '/sprints', { method: 'POST', body: body({}) })
  assert.ok([403, 404].includes(reader.status), String(reader.status))
})

it('plans a client sprint across the client’s repositories, naming those Gitea refused', async () => {
  const clients = (await data('olivia', '/clients')) as { id: string; name: string }[]
  const acme = clients.find((c) => c.name.startsWith('Acme'))!.id
  await ds.dev.milestoneFailures(['acme/mobile-app'])
  const made = await as('olivia', '/sprints', {
    method: 'POST',
    body: { name: 'Acme week', goal: '', start_date: '2030-01-07', end_date: '2030-01-13', scope: 'client', scope_id: acme },
  })
  assert.equal(made.status, 201)
  assert.deepEqual(made.body.data.failed_repos, [{ repo_full_name: 'acme/mobile-app' }])
  const state = await ds.dev.state()
  const rec = (state as unknown as { sprints: { id: string; milestones: { full_name: string }[] }[] }).sprints.find(
    (s) => s.id === made.body.data.id,
  )!
  assert.deepEqual(rec.milestones.map((m) => m.full_name).sort(), ['acme/storefront', 'acme/storefront-api'])
  const added = await as('olivia', `/sprints/${made.body.data.id}/issues`, {
    method: 'POST',
    body: { project_repo_id: repos['acme/storefront'], issue_number: 205 },
  })
  assert.deepEqual(added.body.data, { card_moved: true })
  const list = await data('olivia', `/sprints?scope=client&scope_id=${acme}`)
  assert.deepEqual(
    list.map((s: S) => s.name),
    ['Acme week'],
  )
})
