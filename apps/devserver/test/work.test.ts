import assert from 'node:assert/strict'
import { before, describe, it } from 'node:test'
import { startServer } from './helpers.ts'

const ds = await startServer()
const tokens: Record<string, string> = {}
const get = (path: string, who: string) => ds.call(path, { token: tokens[who] })
const refs = (list: { repo_full_name: string; number: number }[]) => list.map((i) => `${i.repo_full_name}#${i.number}`)
const day = (offset: number) => new Date(Date.now() + offset * 86_400_000).toISOString().slice(0, 10)

before(async () => {
  for (const u of ['olivia', 'dmitri', 'priya', 'rory', 'paula']) tokens[u] = (await ds.signIn(u)).access_token
})

describe('my work', () => {
  it('lists the caller’s open issues, reviews and pull requests; due soon looks seven days ahead', async () => {
    const r = await get('/me/work', 'olivia')
    assert.equal(r.status, 200)
    const w = r.body.data
    assert.equal(w.needs_connection, false)
    assert.ok(refs(w.assigned).includes('acme/storefront#218'))
    assert.ok(w.assigned.every((i: { kind: string; state: string }) => i.kind === 'issue' && i.state === 'open'))
    assert.deepEqual(refs(w.review_requested).sort(), [
      'acme/storefront#231',
      'acme/storefront#233',
      'acme/storefront-api#94',
      'greenleaf/patient-portal#54',
    ])
    assert.deepEqual(refs(w.my_prs).sort(), ['brightforge/design-system#16', 'brightforge/website#99'])
    // Due in exactly 7 days is in, 9 days is out; overdue ones are in, earliest first.
    const due = refs(w.due_soon)
    assert.ok(due.includes('acme/storefront-api#91') && !due.includes('brightforge/design-system#15'))
    const dates = w.due_soon.map((i: { due_date: string }) => i.due_date)
    assert.deepEqual(dates, [...dates].sort())
    assert.ok(dates[0] < day(0))
    const pr = w.review_requested[0]
    assert.match(pr.html_url, /\/pulls\/\d+$/)
    assert.ok(pr.project_id && pr.project_repo_id)
  })

  it('without a working Gitea connection pull requests are not listed, issues still are', async () => {
    for (const who of ['priya', 'rory']) {
      const w = (await get('/me/work', who)).body.data
      assert.equal(w.needs_connection, true, who)
      assert.deepEqual([w.review_requested, w.my_prs], [[], []], who)
    }
    assert.ok((await get('/me/work', 'priya')).body.data.assigned.length > 0)
  })

  it('keeps to the projects the caller can see', async () => {
    const w = (await get('/me/work', 'dmitri')).body.data
    assert.ok(w.assigned.length > 0)
    // Dmitri sees Acme, the studio's own work and the patient portal, nothing owner-only.
    for (const i of [...w.assigned, ...w.review_requested])
      assert.match(i.repo_full_name, /^(acme|brightforge\/(website|design-system)|greenleaf\/patient-portal)/)
  })
})

describe('issue lists', () => {
  it('needs a scope, and hides projects the caller cannot see', async () => {
    assert.equal((await get('/issues', 'olivia')).status, 400)
    const all = await get('/issues?all=true&state=all&per_page=100', 'olivia')
    const ops = all.body.data.items.find((i: { repo_full_name: string }) => i.repo_full_name === 'brightforge/ops')
    assert.ok(ops, 'the owner sees owner-only projects')
    assert.equal((await get(`/issues?project_id=${ops.project_id}`, 'dmitri')).status, 404)
    const dmitri = await get('/issues?all=true&state=all&per_page=100', 'dmitri')
    assert.ok(
      dmitri.body.data.items.every((i: { repo_full_name: string }) => !/^(nordic|brightforge\/ops)/.test(i.repo_full_name)),
    )
  })

  it('filters overdue open issues and sorts by due date', async () => {
    const r = (await get('/issues?all=true&state=open&overdue=1&sort=due', 'olivia')).body.data
    assert.ok(r.items.length >= 5)
    const dates = r.items.map((i: { due_date: string }) => i.due_date)
    assert.deepEqual(dates, [...dates].sort())
    assert.ok(dates.every((d: string) => d < day(0)))
    assert.ok(r.items.every((i: { state: string }) => i.state === 'open'))
    assert.equal(r.total, r.items.length)
  })

  it('counts a project’s open and closed issues with total', async () => {
    const projects = (await get('/projects', 'olivia')).body.data
    const store = projects.find((p: { name: string }) => p.name === 'Acme storefront')
    const open = (await get(`/issues?project_id=${store.id}&state=open&per_page=1`, 'olivia')).body.data
    const closed = (await get(`/issues?project_id=${store.id}&state=closed&per_page=1`, 'olivia')).body.data
    assert.deepEqual([open.items.length, open.total, closed.total], [1, 9, 1])
  })
})

describe('CI status and the hit list', () => {
  it('answers one entry per linked repository with its workflows and project', async () => {
    const list = (await get('/ci/status', 'olivia')).body.data
    const store = list.find((r: { full_name: string }) => r.full_name === 'acme/storefront')
    assert.equal(store.project_name, 'Acme storefront')
    assert.deepEqual(
      store.workflows.map((w: { workflow: string; conclusion: string }) => `${w.workflow}:${w.conclusion}`),
      ['CI:failure', 'Deploy preview:success'],
    )
    assert.deepEqual(list.find((r: { full_name: string }) => r.full_name === 'brightforge/design-system').workflows, [])
    const one = (await get(`/ci/status?project_id=${store.project_id}`, 'olivia')).body.data
    assert.deepEqual(
      one.map((r: { full_name: string }) => r.full_name),
      ['acme/storefront', 'acme/storefront-api'],
    )
  })

  it('lists the caller’s open targets by next action date and needs proposals.read', async () => {
    const r = (await get('/hit-list?owner=me&status=open', 'olivia')).body.data
    assert.deepEqual(
      r.map((t: { company_name: string }) => t.company_name),
      ['Fjord Coffee Roasters', 'Bramble & Finch', 'Northgate Dental', 'Kestrel Cycling'],
    )
    assert.deepEqual(
      r.map((t: { overdue: boolean }) => t.overdue),
      [true, false, false, false],
    )
    assert.equal(r[0].account_owner.full_name, 'Olivia Hart')
    assert.equal((await get('/hit-list?owner=me&status=open', 'paula')).body.data.length, 2)
    assert.equal((await get('/hit-list', 'dmitri')).status, 403)
  })
})

describe('my issues', () => {
  it('lists the caller’s assigned issues with the list filters, the same as My work’s', async () => {
    const mine = (await get('/me/issues', 'olivia')).body.data
    const work = (await get('/me/work', 'olivia')).body.data
    assert.deepEqual(refs(mine.items).sort(), refs(work.assigned).sort())
    assert.equal(mine.total, mine.items.length)
    const urgent = (await get('/me/issues?priority=urgent', 'olivia')).body.data
    assert.ok(urgent.items.length > 0 && urgent.items.every((i: { priority: string }) => i.priority === 'urgent'))
    assert.equal((await get('/me/issues?state=bogus', 'olivia')).status, 400)
  })
})
