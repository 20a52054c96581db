import assert from 'node:assert/strict'
import { before, describe, it } from 'node:test'
import { startServer } from './helpers.ts'

const ds = await startServer()
const tokens: Record<string, string> = {}
const companies: Record<string, string> = {}

before(async () => {
  for (const u of ['olivia', 'paula', 'dmitri', 'rory', 'admin']) tokens[u] = (await ds.signIn(u)).access_token
  for (const c of (await ds.call('/companies', { token: tokens['olivia'] })).body.data) companies[c.name] = c.id
})

describe('company membership', () => {
  it('X-Company-ID of a company the user is not in answers 403 not_a_member', async () => {
    for (const path of ['/users/me', '/projects', '/notifications/unread-count']) {
      const r = await ds.call(path, { token: tokens['dmitri'], headers: { 'x-company-id': companies['Harbor Labs']! } })
      assert.equal(r.status, 403, path)
      assert.equal(r.body.code, 'not_a_member', path)
    }
    // The company list itself never answers not_a_member, so the client can recover through it.
    const list = await ds.call('/companies', { token: tokens['dmitri'], headers: { 'x-company-id': companies['Harbor Labs']! } })
    assert.equal(list.status, 200)
    assert.deepEqual(
      list.body.data.map((c: { name: string }) => c.name),
      ['Brightforge Digital'],
    )
  })

  it('the header chooses the company whose roles make the permissions', async () => {
    const bf = await ds.call('/users/me', {
      token: tokens['olivia'],
      headers: { 'x-company-id': companies['Brightforge Digital']! },
    })
    const hl = await ds.call('/users/me', { token: tokens['olivia'], headers: { 'x-company-id': companies['Harbor Labs']! } })
    assert.deepEqual(
      bf.body.data.roles.map((r: { name: string }) => r.name),
      ['Owner'],
    )
    assert.equal(bf.body.data.rank, 0)
    assert.deepEqual(
      hl.body.data.roles.map((r: { name: string }) => r.name),
      ['Project manager'],
    )
    assert.ok(!hl.body.data.permissions.includes('roles.manage'), 'a project manager cannot manage roles')
  })

  it('renaming needs the Owner role of that company; other companies are not found', async () => {
    const id = companies['Brightforge Digital']!
    assert.equal(
      (await ds.call(`/companies/${id}`, { method: 'PATCH', token: tokens['paula'], body: { name: 'X' } })).status,
      403,
    )
    assert.equal(
      (await ds.call(`/companies/${id}`, { method: 'PATCH', token: tokens['admin'], body: { name: 'X' } })).status,
      404,
    )
    const r = await ds.call(`/companies/${id}`, {
      method: 'PATCH',
      token: tokens['olivia'],
      body: { name: '  Brightforge Studio ' },
    })
    assert.equal(r.body.data.name, 'Brightforge Studio')
    assert.equal(
      (await ds.call(`/companies/${id}`, { method: 'PATCH', token: tokens['olivia'], body: { name: ' ' } })).status,
      400,
    )
    const logo = await fetch(`${ds.url}/api/v1/companies/${id}/logo`, { headers: { authorization: `Bearer ${tokens['paula']}` } })
    assert.equal(logo.headers.get('content-type'), 'image/svg+xml')
  })

  it('a new company makes its creator the Owner', async () => {
    const r = await ds.call('/companies', { token: tokens['dmitri'], body: { name: 'Side Project' } })
    assert.equal(r.status, 201)
    const me = await ds.call('/users/me', { token: tokens['dmitri'], headers: { 'x-company-id': r.body.data.id } })
    assert.deepEqual(
      me.body.data.roles.map((x: { name: string }) => x.name),
      ['Owner'],
    )
    await ds.dev.settings({ allow_org_creation: false })
    assert.equal((await ds.call('/companies', { token: tokens['dmitri'], body: { name: 'Another' } })).status, 403)
    assert.equal((await ds.call('/companies', { token: tokens['admin'], body: { name: 'Admin may' } })).status, 201)
    await ds.dev.settings({ allow_org_creation: true })
  })
})

describe('what each role sees', () => {
  const cases: [user: string, projects: number, openIncidents: number | 'denied'][] = [
    ['olivia', 8, 4], // owner: everything, owner-only included
    ['paula', 6, 3], // scope.all without the owner-only client and project
    ['dmitri', 5, 2], // Acme and internal clients, plus one named project
    ['rory', 2, 1], // Greenleaf only
  ]
  for (const [user, projects, open] of cases)
    it(user, async () => {
      const p = await ds.call('/projects', { token: tokens[user] })
      assert.equal(p.body.data.length, projects)
      const i = await ds.call('/incidents?status=open&limit=200', { token: tokens[user] })
      assert.equal(i.body.data.length, open)
    })

  it('a read-only member cannot acknowledge; a developer can', async () => {
    const list = (await ds.call('/incidents?status=open', { token: tokens['rory'] })).body.data
    const r = await ds.call(`/incidents/${list[0].id}/ack`, { token: tokens['rory'], method: 'POST' })
    assert.equal(r.status, 403)
    const acme = (await ds.call('/incidents?status=open', { token: tokens['dmitri'] })).body.data.find(
      (x: { kind: string }) => x.kind === 'down',
    )
    const ok = await ds.call(`/incidents/${acme.id}/ack`, { token: tokens['dmitri'], method: 'POST' })
    assert.equal(ok.body.data.acknowledged_by.full_name, 'Dmitri Novak')
  })
})
