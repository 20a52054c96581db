import assert from 'node:assert/strict'
import { beforeEach, describe, it } from 'node:test'
import { startServer } from './helpers.ts'

const ds = await startServer()
const tokens: Record<string, string> = {}
let bf = ''

beforeEach(async () => {
  await ds.dev.reset()
  for (const u of ['olivia', 'paula', 'dmitri', 'rory', 'admin']) tokens[u] = (await ds.signIn(u)).access_token
  bf = (await ds.call('/companies', { token: tokens['olivia'] })).body.data.find(
    (c: { name: string }) => c.name === 'Brightforge Digital',
  ).id
})

/** Runs the fake Gitea sign-in like a browser: the authorize page, its form, and the redirect back. */
async function signInAtGitea(authorizeUrl: string, form: Record<string, string> = { decision: 'allow' }): Promise<URL> {
  const page = await fetch(authorizeUrl)
  assert.equal(page.status, 200)
  const html = await page.text()
  const fields = Object.fromEntries(
    [...html.matchAll(/<input type="hidden" name="([a-z_]+)" value="([^"]*)">/g)].map((m) => [
      m[1],
      m[2]!.replace(/&#(\d+);/g, (_, n) => String.fromCharCode(Number(n))),
    ]),
  )
  const res = await fetch(new URL(authorizeUrl).origin + new URL(authorizeUrl).pathname, {
    method: 'POST',
    body: new URLSearchParams({ ...fields, ...form }),
    redirect: 'manual',
  })
  assert.equal(res.status, 302)
  return new URL(res.headers.get('location')!)
}

async function connect(user: string, client?: 'desktop'): Promise<string> {
  const r = await ds.call(`/me/gitea/connect${client ? '?client=desktop' : ''}`, { method: 'POST', token: tokens[user] })
  assert.equal(r.status, 200, JSON.stringify(r.body))
  return r.body.data.authorize_url
}

describe('Gitea sign-in', () => {
  it('connects through the authorize page and the code exchange; the code works once', async () => {
    await ds.call('/me/gitea', { method: 'DELETE', token: tokens['dmitri'] })
    assert.equal((await ds.call('/me/gitea', { token: tokens['dmitri'] })).body.data.connected, false)
    const back = await signInAtGitea(await connect('dmitri'))
    assert.equal(back.origin + back.pathname, `${ds.url}/settings/gitea/callback`)
    const body = { code: back.searchParams.get('code'), state: back.searchParams.get('state') }
    assert.doesNotMatch(body.state!, /^desktop\./)
    const done = await ds.call('/me/gitea/callback', { token: tokens['dmitri'], body })
    assert.equal(done.status, 200)
    assert.equal(done.body.data.connected, true)
    assert.equal(done.body.data.login, 'dmitri')
    assert.equal((await ds.call('/me/gitea/callback', { token: tokens['dmitri'], body })).body.code, 'oauth_state_invalid')
  })

  for (const [name, mutate, code] of [
    [
      'a state of another user',
      async (s: { code: string; state: string }) => ({ ...s, token: tokens['rory'] }),
      'oauth_state_invalid',
    ],
    [
      'a wrong code',
      async (s: { code: string; state: string }) => ({ ...s, code: 'nope', token: tokens['dmitri'] }),
      'gitea_oauth_rejected',
    ],
  ] as const) {
    it(`refuses ${name}`, async () => {
      const back = await signInAtGitea(await connect('dmitri'))
      const { token, ...body } = await mutate({ code: back.searchParams.get('code')!, state: back.searchParams.get('state')! })
      const r = await ds.call('/me/gitea/callback', { token, body })
      assert.equal(r.status, 400)
      assert.equal(r.body.code, code)
    })
  }

  it('marks a desktop sign-in in its state, refuses an account of another member, and passes a refusal back', async () => {
    const url = await connect('rory', 'desktop')
    const denied = await signInAtGitea(url, { decision: 'deny' })
    assert.equal(denied.searchParams.get('error'), 'access_denied')
    assert.match(denied.searchParams.get('state')!, /^desktop\./)
    const back = await signInAtGitea(await connect('rory', 'desktop'), { decision: 'allow', login: 'OLIVIA' })
    const r = await ds.call('/me/gitea/callback', {
      token: tokens['rory'],
      body: { code: back.searchParams.get('code'), state: back.searchParams.get('state') },
    })
    assert.equal(r.status, 409)
    assert.equal(r.body.code, 'gitea_linked')
  })

  it('the authorize page sends nobody to an address other than the server’s own callback', async () => {
    const url = new URL(await connect('dmitri'))
    url.searchParams.set('redirect_uri', 'https://evil.example/settings/gitea/callback')
    const r = await fetch(url)
    assert.equal(r.status, 400)
    const post = await fetch(`${ds.url}/fake-gitea/login/oauth/authorize`, {
      method: 'POST',
      body: new URLSearchParams(Object.fromEntries(url.searchParams)),
      redirect: 'manual',
    })
    assert.equal(post.status, 400)
  })

  it('a lapsed token needs a reconnection; without OAuth settings connect says sign-in is not set up', async () => {
    await ds.dev.clock({ advance: '31d' })
    const me = await ds.call('/me/gitea', { token: (await ds.signIn('dmitri')).access_token })
    assert.deepEqual([me.body.data.connected, me.body.data.reconnect_required], [true, true])
    await ds.dev.clock({ reset: true })

    await ds.call('/admin/gitea', { method: 'DELETE', token: (await ds.signIn('admin')).access_token })
    const r = await ds.call('/me/gitea/connect', { method: 'POST', token: (await ds.signIn('dmitri')).access_token })
    assert.equal(r.body.code, 'gitea_oauth_not_configured')
  })
})

describe('company Gitea settings and branding', () => {
  it('stores the bot token as a hint only, and only an Owner may change them', async () => {
    const path = `/companies/${bf}/gitea`
    const before = (await ds.call(path, { token: tokens['olivia'] })).body.data
    assert.deepEqual(before, {
      repo_org: 'brightforge',
      allowed_owners: ['acme', 'greenleaf'],
      bot_token_set: true,
      bot_token_hint: '…f3a9',
    })
    assert.equal((await ds.call(path, { token: tokens['paula'] })).status, 403)

    const put = (body: unknown) => ds.call(path, { method: 'PUT', token: tokens['olivia'], body })
    const set = await put({ repo_org: ' bf ', allowed_owners: ['@Acme', 'acme', 'north'], bot_token: ' secret-bot-token-77aa ' })
    assert.deepEqual(set.body.data, {
      repo_org: 'bf',
      allowed_owners: ['Acme', 'north'],
      bot_token_set: true,
      bot_token_hint: '…77aa',
    })
    const kept = await put({ repo_org: 'bf', allowed_owners: [] })
    assert.equal(kept.body.data.bot_token_hint, '…77aa')
    // Not even the stored state holds the token.
    assert.doesNotMatch(JSON.stringify(await ds.dev.state()), /secret-bot-token/)
    assert.equal((await put({ repo_org: 'bf', allowed_owners: [], bot_token: '' })).body.data.bot_token_set, false)
    assert.equal((await put({ repo_org: 'bf', allowed_owners: Array.from({ length: 51 }, (_, i) => `o${i}`) })).status, 400)
  })

  it('takes a hex accent colour in lower case, or empty for the default', async () => {
    const patch = (accent_color: string, user = 'olivia') =>
      ds.call('/settings/branding', { method: 'PATCH', token: tokens[user], body: { accent_color } })
    assert.equal((await patch('#7B5DF9')).body.data.accent_color, '#7b5df9')
    assert.equal((await patch('#7b5')).status, 400)
    assert.equal((await patch('', 'paula')).status, 403)
    assert.equal((await patch('')).body.data.accent_color, '')
  })
})

describe('instance settings', () => {
  const put = (body: unknown) => ds.call('/admin/gitea', { method: 'PUT', token: tokens['admin'], body })
  const base = { url: 'https://git.brightforge.example/gitea', allow_insecure_http: false, oauth_client_id: 'quillbank-demo' }

  it('are for the site admin only and never return a secret', async () => {
    assert.equal((await ds.call('/admin/instance', { token: tokens['olivia'] })).body.code, 'site_admin_required')
    const r = await ds.call('/admin/instance', { token: tokens['admin'] })
    assert.equal(r.body.data.gitea.service_token_hint, '…51c2')
    assert.doesNotMatch(JSON.stringify(r.body), /demo-service-token|demo-oauth-client-secret/)
    const secret = await ds.call('/admin/gitea/webhook-secret', { method: 'POST', token: tokens['admin'] })
    assert.match(secret.body.data.secret, /^whsec_/)
    assert.equal((await ds.call('/admin/instance', { token: tokens['admin'] })).body.data.gitea.webhook_secret_set, true)
    assert.doesNotMatch(
      JSON.stringify((await ds.call('/admin/instance', { token: tokens['admin'] })).body),
      new RegExp(secret.body.data.secret),
    )
  })

  it('keeps the secrets for a new path, and asks for them again for a new host, which disconnects everybody', async () => {
    assert.equal((await put(base)).status, 200)
    assert.equal((await put({ ...base, url: 'https://gitea.example.org' })).body.code, 'gitea_secrets_required')
    assert.equal(
      (await put({ ...base, url: 'http://gitea.example.org', service_token: 't', oauth_client_secret: 's' })).body.code,
      'gitea_insecure_url',
    )
    assert.equal((await put({ ...base, url: 'gitea.example.org' })).body.code, 'gitea_url_invalid')
    assert.equal(
      (await put({ ...base, url: 'https://down.invalid', service_token: 't', oauth_client_secret: 's' })).body.code,
      'gitea_unreachable',
    )
    assert.equal((await put({ ...base, service_token: 'rejected-token' })).body.code, 'gitea_token_rejected')
    const moved = await put({
      ...base,
      url: 'https://gitea.example.org',
      service_token: 'new-token-1234',
      oauth_client_secret: 's',
    })
    assert.equal(moved.status, 200)
    assert.equal(moved.body.data.gitea.service_token_hint, '…1234')
    assert.equal((await ds.call('/me/gitea', { token: tokens['dmitri'] })).body.data.connected, false)
    assert.equal((await ds.call(`/companies/${bf}/gitea`, { token: tokens['olivia'] })).body.data.bot_token_set, false)
  })
})
