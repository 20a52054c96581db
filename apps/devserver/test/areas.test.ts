import assert from 'node:assert/strict'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, describe, it } from 'node:test'
import { Hono } from 'hono'
import { areaApi, createDevserver } from '../src/app.ts'
import { AREAS } from '../src/areas/index.ts'
import { parseCli } from '../src/cli.ts'
import { defineArea } from '../src/core/area.ts'
import type { Env } from '../src/core/context.ts'

const API = '/api/v1'

describe('the sign-in gate', () => {
  it('lets through only the routes an area names public; every other route needs a signed-in user', async () => {
    const { app } = createDevserver(parseCli([], {}), () => {})
    const open = new Set(
      AREAS.flatMap((a) =>
        Object.entries(a.access ?? {})
          .filter(([, r]) => r === 'public')
          .map(([k]) => k),
      ),
    )
    const routes = app.routes.filter((r) => r.path.startsWith(`${API}/`) && r.method !== 'ALL')
    assert.ok(routes.length > 40, 'the areas are mounted')
    for (const r of routes) {
      const key = `${r.method} ${r.path.slice(API.length)}`
      const res = await app.request(r.path.replace(/:\w+/g, 'x').replace('*', 'linux/amd64'), { method: r.method })
      if (open.has(key)) assert.notEqual(res.status, 401, key)
      else assert.equal(res.status, 401, key)
    }
    // An address no route answers is a 404 even without a token.
    assert.equal((await app.request(`${API}/no-such-thing`)).status, 404)
  })

  it('refuses to start when an area names an exception for a route it does not have', () => {
    const { ctx } = createDevserver(parseCli([], {}), () => {})
    const typo = defineArea({
      name: 'typo',
      routes: () => {
        const r = new Hono<Env>()
        r.get('/boards', (c) => c.text('ok'))
        return r
      },
      access: { 'GET /board': 'public' },
    })
    assert.throws(() => areaApi(ctx, [typo]), /area typo: access names GET \/board/)
  })
})

describe('data files', () => {
  it('a store written before an area existed gets that area’s empty slice', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'devserver-areas-'))
    after(() => rmSync(dir, { recursive: true, force: true }))
    const file = join(dir, 'store.json')
    const { state } = createDevserver(parseCli(['--data', file], {}), () => {}).ctx.store
    const { favorites: _, push_devices: __, ...older } = state
    writeFileSync(file, JSON.stringify(older))
    const { app } = createDevserver(parseCli(['--data', file], {}), () => {})
    const login = await app.request(`${API}/auth/login`, {
      method: 'POST',
      body: JSON.stringify({ username: 'olivia', password: 'Demo-pass1' }),
    })
    const token = ((await login.json()) as { data: { access_token: string } }).data.access_token
    const favorites = await app.request(`${API}/projects/favorites`, { headers: { authorization: `Bearer ${token}` } })
    assert.deepEqual(await favorites.json(), { data: { project_ids: [] } })
  })
})
