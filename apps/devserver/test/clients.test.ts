import assert from 'node:assert/strict'
import { before, describe, it } from 'node:test'
import { startServer } from './helpers.ts'

const ds = await startServer()
const tokens: Record<string, string> = {}
const as = (who: string, path: string, init: { method?: string; body?: unknown } = {}) =>
  ds.call(path, { ...init, token: tokens[who] })

before(async () => {
  for (const u of ['olivia', 'paula', 'dmitri', 'rory', 'sofia']) tokens[u] = (await ds.signIn(u)).access_token
})

const idOf = async (name: string, who = 'olivia') =>
  ((await as(who, '/clients')).body.data as { id: string; name: string }[]).find((c) => c.name === name)?.id

describe('clients', () => {
  it('creates, edits and deletes a client; the creator without full scope still sees it', async () => {
    assert.equal((await as('sofia', '/clients', { body: { name: '  ' } })).body.error, 'name: Name is required.')
    assert.equal(
      (await as('sofia', '/clients', { body: { name: 'Kite', email: 'nope' } })).body.error,
      'email: not a valid e-mail address',
    )
    assert.equal((await as('sofia', '/clients', { body: { name: 'Kite', status: 'gone' } })).status, 400)
    const created = await as('sofia', '/clients', {
      body: { name: ' Kite Surf ', email: 'hi@kite.example', account_owner_id: null },
    })
    assert.equal(created.status, 201)
    const id = created.body.data.id as string
    const page = (await as('sofia', `/clients/${id}`)).body.data
    assert.deepEqual([page.name, page.status, page.services, page.projects, page.contacts], ['Kite Surf', 'active', [], [], []])
    assert.equal(
      (await as('sofia', `/clients/${id}`, { method: 'PATCH', body: { status: 'paused', notes: 'Winter.' } })).body.data
        .worst_state,
      'paused',
    )
    assert.equal((await as('rory', `/clients/${id}`, { method: 'PATCH', body: { name: 'x' } })).status, 403)
    assert.equal((await as('sofia', `/clients/${id}`, { method: 'DELETE' })).status, 200)
    assert.equal((await as('sofia', `/clients/${id}`)).status, 404)
  })

  it('finds the internal client, which cannot be deleted', async () => {
    const internal = (await as('olivia', '/clients/internal')).body.data
    assert.equal(internal.name, 'Brightforge Digital')
    assert.equal((await as('olivia', `/clients/${internal.id}`, { method: 'DELETE' })).status, 400)
  })

  it('keeps contacts per client', async () => {
    const acme = (await idOf('Acme Outdoor'))!
    assert.equal(
      (await as('olivia', `/clients/${acme}/contacts`, { body: { name: '', role: '', email: '', phone: '' } })).body.error,
      'name: Name is required.',
    )
    const c = (
      await as('olivia', `/clients/${acme}/contacts`, {
        body: { name: 'Ana', role: 'CTO', email: 'ana@acme.example', phone: '' },
      })
    ).body.data
    assert.equal(
      (
        await as('olivia', `/clients/${acme}/contacts/${c.id}`, {
          method: 'PATCH',
          body: { name: 'Ana B', role: '', email: '', phone: '1' },
        })
      ).body.data.name,
      'Ana B',
    )
    assert.ok((await as('olivia', `/clients/${acme}`)).body.data.contacts.some((x: { name: string }) => x.name === 'Ana B'))
    assert.equal((await as('rory', `/clients/${acme}/contacts/${c.id}`, { method: 'DELETE' })).status, 403)
    assert.equal((await as('olivia', `/clients/${acme}/contacts/${c.id}`, { method: 'DELETE' })).status, 200)
  })

  it('shows an Owner-only client only to Owner-only holders and the people it is shared with', async () => {
    const nordic = (await idOf('Nordic Freight'))!
    assert.equal(await idOf('Nordic Freight', 'paula'), undefined)
    assert.equal((await as('paula', `/clients/${nordic}`)).status, 404)
    const dir = (await as('olivia', '/users/directory')).body.data as { id: string; full_name: string }[]
    const paula = dir.find((u) => u.full_name === 'Paula Mendes')!.id
    assert.equal((await as('paula', `/clients/${nordic}/shares`)).status, 403)
    assert.equal((await as('olivia', `/clients/${nordic}/shares`, { method: 'PUT', body: { user_ids: ['nobody'] } })).status, 400)
    assert.equal((await as('olivia', `/clients/${nordic}/shares`, { method: 'PUT', body: { user_ids: [paula] } })).status, 200)
    assert.deepEqual(
      (await as('olivia', `/clients/${nordic}/shares`)).body.data.map((u: { id: string }) => u.id),
      [paula],
    )
    assert.equal((await as('paula', `/clients/${nordic}`)).status, 200)
    // Only Owner-only holders switch the flag.
    assert.equal((await as('paula', `/clients/${nordic}`, { method: 'PATCH', body: { owner_only: false } })).status, 403)
    assert.equal((await as('olivia', `/clients/${nordic}/shares`, { method: 'PUT', body: { user_ids: [] } })).status, 200)
    assert.equal((await as('paula', `/clients/${nordic}`)).status, 404)
  })

  it('lists members and roles for sharing, to those who may share', async () => {
    const members = (await as('olivia', '/users')).body.data as { username: string; roles: { name: string }[] }[]
    assert.deepEqual(
      members.find((m) => m.username === 'sofia')?.roles.map((r) => r.name),
      ['Account manager'],
    )
    assert.ok(((await as('olivia', '/roles')).body.data as { name: string }[]).some((r) => r.name === 'Owner'))
    assert.equal((await as('dmitri', '/users')).status, 403)
  })
})

describe('onboarding checklist', () => {
  it('ticks with who did it, renames, adds the standard items once, and deletes', async () => {
    const solstice = (await idOf('Solstice Hotels'))!
    const tasks = (await as('paula', `/clients/${solstice}/onboarding-tasks`)).body.data as {
      id: string
      title: string
      done: boolean
      done_by_name: string
    }[]
    assert.deepEqual(
      tasks.map((t) => [t.done, t.done_by_name]),
      [
        [true, 'Paula Mendes'],
        [true, 'Olivia Hart'],
        [false, ''],
        [false, ''],
      ],
    )
    const open = tasks[2]!
    assert.deepEqual(
      (await as('paula', `/onboarding-tasks/${open.id}`, { method: 'PATCH', body: { done: true } })).body.data.done_by_name,
      'Paula Mendes',
    )
    assert.equal(
      (await as('paula', `/onboarding-tasks/${open.id}`, { method: 'PATCH', body: { title: 'x'.repeat(201) } })).status,
      400,
    )
    assert.equal((await as('sofia', `/onboarding-tasks/${open.id}`, { method: 'PATCH', body: { done: false } })).status, 403)
    const vertex = (await idOf('Vertex Legal'))!
    await as('olivia', `/clients/${vertex}/onboarding-tasks/defaults`, { method: 'POST' })
    const again = await as('olivia', `/clients/${vertex}/onboarding-tasks/defaults`, { method: 'POST' })
    assert.equal(again.body.data.length, 4)
    const added = (await as('olivia', `/clients/${vertex}/onboarding-tasks`, { body: { title: ' Signed NDA ' } })).body.data
    assert.equal(added.title, 'Signed NDA')
    assert.equal((await as('olivia', `/onboarding-tasks/${added.id}`, { method: 'DELETE' })).status, 200)
    assert.equal((await as('olivia', `/clients/${vertex}/onboarding-tasks`)).body.data.length, 4)
  })
})

describe('client boards', () => {
  it('creates a board for a client, unlinks it to the organisation and links it to another client', async () => {
    const acme = (await idOf('Acme Outdoor'))!
    const greenleaf = (await idOf('Greenleaf Clinics'))!
    assert.equal(
      (await as('olivia', `/clients/${acme}/boards`, { body: { title: ' ', template: 'scrum' } })).body.error,
      'title: Title is required.',
    )
    assert.equal((await as('rory', `/clients/${acme}/boards`, { body: { title: 'x' } })).status, 403)
    const made = await as('olivia', `/clients/${acme}/boards`, { body: { title: 'Acme delivery', template: 'kanban' } })
    assert.equal(made.status, 201)
    const id = made.body.data.id as number
    assert.ok((await as('olivia', `/clients/${acme}/boards`)).body.data.some((b: { id: number }) => b.id === id))
    assert.equal((await as('olivia', `/clients/${acme}/boards/${id}`, { method: 'DELETE' })).status, 200)
    assert.deepEqual((await as('olivia', '/gitea/org-boards')).body.data, [{ id, title: 'Acme delivery' }])
    assert.equal((await as('olivia', `/clients/${greenleaf}/boards`, { body: { board_id: 999999 } })).status, 400)
    assert.equal((await as('olivia', `/clients/${greenleaf}/boards`, { body: { board_id: id } })).status, 200)
    assert.ok((await as('olivia', `/clients/${greenleaf}/boards`)).body.data.some((b: { id: number }) => b.id === id))
    assert.deepEqual((await as('olivia', '/gitea/org-boards')).body.data, [])
  })
})
