import assert from 'node:assert/strict'
import { before, describe, it } from 'node:test'
import { repoSlug } from '../src/areas/projects/giteaModel.ts'
import { startServer } from './helpers.ts'

const ds = await startServer()
const tokens: Record<string, string> = {}
const as = (who: string, path: string, init: { method?: string; body?: unknown } = {}) =>
  ds.call(path, { ...init, token: tokens[who] })

before(async () => {
  for (const u of ['olivia', 'rory', 'dmitri']) tokens[u] = (await ds.signIn(u)).access_token
})

describe('project writes', () => {
  it('creates a project with a new repository, links another, then deletes it; readers may do none of it', async () => {
    const clients = (await as('olivia', '/clients')).body.data as { id: string; name: string }[]
    const acme = clients.find((c) => c.name === 'Acme Outdoor')!
    const created = await as('olivia', `/clients/${acme.id}/projects`, {
      body: { name: ' Returns desk! ', notes: '', methodology: 'kanban', create_repo: true, board_template: 'kanban' },
    })
    assert.equal(created.status, 201)
    const id = created.body.data.id as string
    const p = (await as('olivia', `/projects/${id}`)).body.data
    assert.deepEqual(
      [p.name, p.methodology, p.repos.map((r: { full_name: string }) => r.full_name)],
      ['Returns desk!', 'kanban', ['brightforge/returns-desk']],
    )

    const repos = (await as('olivia', '/gitea/repos?q=MARKETING')).body.data
    assert.deepEqual(repos, [
      { full_name: 'acme/marketing-site', description: 'Campaign pages and the press kit.', private: false, linked: false },
    ])
    assert.equal((await as('olivia', `/projects/${id}/repos`, { body: { full_name: 'acme/marketing-site' } })).status, 201)
    assert.equal((await as('olivia', `/projects/${id}/repos`, { body: { full_name: 'acme/marketing-site' } })).status, 409)
    assert.equal((await as('olivia', '/gitea/repos?q=marketing')).body.data[0].linked, true)
    assert.deepEqual(
      (await as('olivia', '/gitea/repos/nordic/warehouse-api/boards')).body.data.map((b: { title: string }) => b.title),
      ['Kanban', 'Bugs'],
    )

    assert.equal((await as('rory', `/clients/${acme.id}/projects`, { body: { name: 'x' } })).status, 403)
    assert.equal((await as('dmitri', `/projects/${id}`, { method: 'PATCH', body: { owner_only: true } })).status, 403)
    assert.equal(
      (await as('olivia', `/projects/${id}`, { method: 'PATCH', body: { name: ' Returns ' } })).body.data.name,
      'Returns',
    )
    assert.equal((await as('olivia', `/projects/${id}`, { method: 'DELETE' })).status, 200)
    assert.equal((await as('olivia', `/projects/${id}`)).status, 404)
  })

  it('asks for a name', async () => {
    const clients = (await as('olivia', '/clients')).body.data as { id: string }[]
    const r = await as('olivia', `/clients/${clients[0]!.id}/projects`, { body: { name: '   ' } })
    assert.deepEqual([r.status, r.body.error], [400, 'name: Name is required.'])
  })

  it('makes repository slugs', () => {
    for (const [name, slug] of [
      ['Returns desk!', 'returns-desk'],
      ['--- ***', 'project'],
      ['A'.repeat(99) + ' b', 'a'.repeat(99)],
    ])
      assert.equal(repoSlug(name!), slug)
  })
})
