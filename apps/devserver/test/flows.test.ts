import assert from 'node:assert/strict'
import { createDecipheriv, createECDH, createHmac, randomBytes } from 'node:crypto'
import { mkdtempSync, rmSync } from 'node:fs'
import { createServer } from 'node:http'
import type { AddressInfo } from 'node:net'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, beforeEach, describe, it } from 'node:test'
import { DEMO_TOKENS } from '../src/demo.ts'
import { startServer } from './helpers.ts'

const ds = await startServer()
beforeEach(() => ds.dev.reset())

describe('setup of a fresh server', () => {
  it('needs the printed token once, then is done', async () => {
    await ds.dev.reset('empty')
    assert.equal((await ds.call('/instance')).body.data.needs_setup, true)
    const fields = {
      company_name: 'Fresh Co',
      full_name: 'Ada Admin',
      username: 'ada',
      email: 'ada@fresh.example',
      password: 'Ada-pass1',
    }
    const wrong = await ds.call('/setup', { body: { ...fields, setup_token: 'guess' } })
    assert.equal(wrong.status, 403)
    assert.equal(wrong.body.code, 'setup_token_invalid')
    const token = await ds.dev.setupToken()
    assert.equal((await ds.call('/setup', { body: { ...fields, full_name: ' ', setup_token: token } })).status, 400)
    assert.equal((await ds.call('/setup', { body: { ...fields, setup_token: token } })).status, 201)
    assert.equal((await ds.call('/instance')).body.data.needs_setup, false)
    const again = await ds.call('/setup', { body: { ...fields, setup_token: token } })
    assert.equal(again.body.code, 'setup_done')
    const me = await ds.call('/users/me', { token: (await ds.signIn('ada', 'Ada-pass1')).access_token })
    assert.equal(me.body.data.is_site_admin, true)
    assert.deepEqual(
      me.body.data.roles.map((r: { name: string }) => r.name),
      ['Owner'],
    )
  })
})

describe('links from e-mails', () => {
  const lookup = (path: string, token: string) => ds.call(path, { body: { token } })

  it('invites and resets: 404 unknown, 410 used, expired or revoked', async () => {
    const cases: [string, string, number][] = [
      ['/invites/accept/lookup', 'no-such-token', 404],
      ['/invites/accept/lookup', DEMO_TOKENS.invite.used, 410],
      ['/invites/accept/lookup', DEMO_TOKENS.invite.expired, 410],
      ['/invites/accept/lookup', DEMO_TOKENS.invite.revoked, 410],
      ['/invites/accept/lookup', DEMO_TOKENS.invite.valid, 200],
      ['/password-reset/lookup', 'no-such-token', 404],
      ['/password-reset/lookup', DEMO_TOKENS.reset.used, 410],
      ['/password-reset/lookup', DEMO_TOKENS.reset.expired, 410],
      ['/password-reset/lookup', DEMO_TOKENS.reset.valid, 200],
    ]
    for (const [path, token, status] of cases) assert.equal((await lookup(path, token)).status, status, `${path} ${token}`)
  })

  it('a new invitee creates an account; the link is then gone', async () => {
    const info = (await lookup('/invites/accept/lookup', DEMO_TOKENS.invite.valid)).body.data
    assert.deepEqual(info, {
      email: 'noah.fischer@example.com',
      full_name: 'Noah Fischer',
      username: 'noah',
      company_name: 'Brightforge Digital',
      existing_user: false,
    })
    const taken = await ds.call('/invites/accept', {
      body: { token: DEMO_TOKENS.invite.valid, username: 'olivia', password: 'Noah-pass1' },
    })
    assert.equal(taken.body.code, 'username_taken')
    const weak = await ds.call('/invites/accept', {
      body: { token: DEMO_TOKENS.invite.valid, username: 'noah', password: 'weak' },
    })
    assert.equal(weak.status, 400)
    assert.equal(
      (await ds.call('/invites/accept', { body: { token: DEMO_TOKENS.invite.valid, username: 'noah', password: 'Noah-pass1' } }))
        .status,
      200,
    )
    assert.equal((await lookup('/invites/accept/lookup', DEMO_TOKENS.invite.valid)).status, 410)
    const me = await ds.call('/users/me', { token: (await ds.signIn('noah', 'Noah-pass1')).access_token })
    assert.deepEqual(
      me.body.data.roles.map((r: { name: string }) => r.name),
      ['Developer'],
    )
  })

  it('an existing account joins with one click and no password', async () => {
    assert.equal((await lookup('/invites/accept/lookup', DEMO_TOKENS.invite.existing)).body.data.existing_user, true)
    const r = await ds.call('/invites/accept', { body: { token: DEMO_TOKENS.invite.existing } })
    assert.equal(r.body.data.company_name, 'Harbor Labs')
    const list = await ds.call('/companies', { token: (await ds.signIn('dmitri')).access_token })
    assert.deepEqual(
      list.body.data.map((c: { name: string }) => c.name),
      ['Brightforge Digital', 'Harbor Labs'],
    )
  })

  it('a reset sets the password and ends the old sessions', async () => {
    const old = await ds.signIn('quinn')
    assert.equal(
      (await ds.call('/password-reset', { body: { token: DEMO_TOKENS.reset.valid, password: 'New-pass7' } })).status,
      200,
    )
    assert.equal((await ds.call('/users/me', { token: old.access_token })).status, 401)
    await ds.signIn('quinn', 'New-pass7')
    assert.equal((await lookup('/password-reset/lookup', DEMO_TOKENS.reset.valid)).status, 410)
  })

  it('guessing link tokens is limited to 10 a minute per address', async () => {
    for (let i = 0; i < 10; i++) assert.equal((await lookup('/invites/accept/lookup', `guess-${i}`)).status, 404)
    const r = await lookup('/invites/accept/lookup', DEMO_TOKENS.invite.valid)
    assert.equal(r.status, 429)
  })

  it('e-mail verification answers success at the top level', async () => {
    const v = DEMO_TOKENS.verify
    const get = async (id: number, code: string) => (await ds.call(`/auth/verify?id=${id}&code=${encodeURIComponent(code)}`)).body
    assert.equal((await get(v.used.id, v.used.code)).success, false)
    assert.equal((await get(v.expired.id, v.expired.code)).success, false)
    assert.equal((await get(v.valid.id, 'wrong')).success, false)
    const okReply = await get(v.valid.id, v.valid.code)
    assert.equal(okReply.success, true)
    assert.equal(typeof okReply.message, 'string')
    const me = await ds.call('/users/me', { token: (await ds.signIn('rory')).access_token })
    assert.equal(me.body.data.email, 'rory.byrne@brightforge.example')
  })
})

describe('inbox', () => {
  it('pages, filters, marks read and reads all', async () => {
    const { access_token: t } = await ds.signIn('olivia')
    assert.equal((await ds.call('/notifications/unread-count', { token: t })).body.data.count, 12)
    const page1 = (await ds.call('/notifications?page=1&per_page=20', { token: t })).body.data
    const page2 = (await ds.call('/notifications?page=2&per_page=20', { token: t })).body.data
    assert.equal(page1.items.length + page2.items.length, page1.total)
    assert.ok(
      page1.items.every(
        (n: { created_at: string }, i: number, a: { created_at: string }[]) => i === 0 || a[i - 1]!.created_at >= n.created_at,
      ),
      'newest first',
    )
    const gitea = (await ds.call('/notifications?source=gitea&unread=1', { token: t })).body.data
    assert.ok(
      gitea.items.every((n: { source: string; read_at: null }) => n.source === 'gitea' && n.read_at === null),
      'only unread Gitea ones',
    )
    await ds.call(`/notifications/${gitea.items[0].id}/read`, { token: t, method: 'POST' })
    assert.equal((await ds.call('/notifications/unread-count', { token: t })).body.data.count, 11)
    assert.equal((await ds.call('/notifications/read-all', { token: t, method: 'POST' })).body.data.marked, 11)
    assert.equal((await ds.call('/notifications/unread-count', { token: t })).body.data.count, 0)
    // Others' notifications are out of reach.
    const dmitri = (await ds.call('/notifications', { token: (await ds.signIn('dmitri')).access_token })).body.data.items[0]
    assert.equal((await ds.call(`/notifications/${dmitri.id}/read`, { token: t, method: 'POST' })).status, 404)
  })

  it('push_scope keeps what the device should show', async () => {
    const { access_token: t } = await ds.signIn('dmitri')
    const all = (await ds.call('/notifications?unread=1&per_page=50', { token: t })).body.data.total
    const scoped = (await ds.call('/notifications?unread=1&per_page=50&push_scope=1', { token: t })).body.data.items
    assert.ok(scoped.length < all, `${scoped.length} of ${all} in scope`)
    await ds.call('/me/push/prefs', { method: 'PUT', token: t, body: { all: true, client_ids: [], project_ids: [] } })
    assert.equal((await ds.call('/notifications?unread=1&per_page=50&push_scope=1', { token: t })).body.data.total, all)
    const bad = await ds.call('/me/push/prefs', {
      method: 'PUT',
      token: t,
      body: { all: false, client_ids: ['nope'], project_ids: [] },
    })
    assert.equal(bad.status, 400)
  })

  it('digest preferences keep unknown members and refuse bad values', async () => {
    const { access_token: t } = await ds.signIn('olivia')
    const put = (body: object) => ds.call('/me/notification-prefs', { method: 'PUT', token: t, body })
    assert.equal((await put({ digest_hour: 24 })).status, 400)
    assert.equal((await put({ timezone: 'Mars/Olympus' })).status, 400)
    const r = await put({ digest: false, digest_hour: 18, timezone: 'Asia/Tokyo', weekly_summary: false })
    assert.deepEqual(r.body.data, { digest: false, digest_hour: 18, timezone: 'Asia/Tokyo', weekly_summary: false })
  })

  it('a test push reaches a subscribed device encrypted for that device', async () => {
    const received: { headers: Record<string, unknown>; body: Buffer }[] = []
    const receiver = createServer((req, res) => {
      const chunks: Buffer[] = []
      req.on('data', (c) => chunks.push(c))
      req.on('end', () => {
        received.push({ headers: req.headers, body: Buffer.concat(chunks) })
        res.writeHead(201).end()
      })
    })
    await new Promise<void>((r) => receiver.listen(0, '127.0.0.1', r))
    after(() => receiver.close())
    const ua = createECDH('prime256v1')
    ua.generateKeys()
    const authSecret = randomBytes(16)
    const { access_token: t } = await ds.signIn('quinn')
    const endpoint = `http://127.0.0.1:${(receiver.address() as AddressInfo).port}/push/quinn`
    const sub = await ds.call('/me/push/subscriptions', {
      token: t,
      body: { endpoint, keys: { p256dh: ua.getPublicKey().toString('base64url'), auth: authSecret.toString('base64url') } },
    })
    assert.equal(sub.status, 201)
    const r = await ds.call('/me/push/test', { token: t, method: 'POST' })
    assert.deepEqual(r.body.data, { sent: 1, failed: 0 })
    assert.match(String(received[0]!.headers['authorization']), /^vapid t=.+, k=/)
    const payload = JSON.parse(decrypt(received[0]!.body, ua, authSecret))
    assert.equal(payload.title, 'Quillbank')
    assert.ok((await ds.call('/me/push/subscriptions', { token: t })).body.data[0].last_success_at, 'delivery recorded')
    await ds.call('/me/push/subscriptions', { method: 'DELETE', token: t, body: { endpoint } })
    assert.deepEqual((await ds.call('/me/push/subscriptions', { token: t })).body.data, [])
  })
})

// The receiving side of aes128gcm, as a browser would do it.
function decrypt(body: Buffer, ua: ReturnType<typeof createECDH>, authSecret: Buffer): string {
  const hmac = (k: Buffer, d: Buffer) => createHmac('sha256', k).update(d).digest()
  const salt = body.subarray(0, 16)
  const idlen = body[20]!
  const asPublic = body.subarray(21, 21 + idlen)
  const ct = body.subarray(21 + idlen)
  const shared = ua.computeSecret(asPublic)
  const ikm = hmac(
    hmac(authSecret, shared),
    Buffer.concat([Buffer.from('WebPush: info\0'), ua.getPublicKey(), asPublic, Buffer.from([1])]),
  )
  const prk = hmac(salt, ikm)
  const d = createDecipheriv(
    'aes-128-gcm',
    hmac(prk, Buffer.from('Content-Encoding: aes128gcm\0\x01')).subarray(0, 16),
    hmac(prk, Buffer.from('Content-Encoding: nonce\0\x01')).subarray(0, 12),
  )
  d.setAuthTag(ct.subarray(ct.length - 16))
  const plain = Buffer.concat([d.update(ct.subarray(0, ct.length - 16)), d.final()])
  return plain.subarray(0, plain.lastIndexOf(2)).toString()
}

describe('data file', () => {
  it('keeps changes and sessions across a restart', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'devserver-data-'))
    after(() => rmSync(dir, { recursive: true, force: true }))
    const data = join(dir, 'store.json')
    const first = await startServer({ data })
    const login = await first.signIn('olivia')
    await first.call('/companies', { body: { name: 'Kept Co' }, token: login.access_token })
    await first.stop()
    const second = await startServer({ data })
    const list = (await second.call('/companies', { token: login.access_token })).body
    assert.ok(
      list.data.some((c: { name: string }) => c.name === 'Kept Co'),
      'the company survived',
    )
  })
})

describe('profile picture', () => {
  it('takes JPEG, PNG or GIF up to 5 MB, judged by content', async () => {
    const { access_token: t } = await ds.signIn('rory')
    const put = async (bytes: Uint8Array, name: string) => {
      const form = new FormData()
      form.append('file', new Blob([bytes]), name)
      const r = await fetch(`${ds.url}/api/v1/users/me/avatar`, {
        method: 'PUT',
        headers: { authorization: `Bearer ${t}` },
        body: form,
      })
      return { status: r.status, body: (await r.json()) as any }
    }
    const gif = Buffer.from('R0lGODlhAQABAAAAACw=', 'base64')
    const cases: [Uint8Array, string, number][] = [
      [gif, 'a.gif', 200],
      [Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"/>'), 'a.png', 415],
      [Buffer.alloc(5_242_881, 0xff), 'big.jpg', 413],
    ]
    for (const [bytes, name, status] of cases) assert.equal((await put(bytes, name)).status, status, name)
    const me = (await ds.call('/users/me', { token: t })).body.data
    assert.match(me.avatar_url, /\/avatar\?v=\d+$/)
    const pic = await fetch(ds.url + me.avatar_url, {
      headers: { authorization: `Bearer ${(await ds.signIn('olivia')).access_token}` },
    })
    assert.equal(pic.headers.get('content-type'), 'image/gif')
    // Someone outside the owner's companies cannot fetch it.
    const stranger = await fetch(ds.url + me.avatar_url, {
      headers: { authorization: `Bearer ${(await ds.signIn('admin')).access_token}` },
    })
    assert.equal(stranger.status, 404)
    await ds.call('/users/me/avatar', { method: 'DELETE', token: t })
    assert.equal((await ds.call('/users/me', { token: t })).body.data.avatar_url, '')
  })
})
