import assert from 'node:assert/strict'
import { beforeEach, describe, it } from 'node:test'
import { startServer } from './helpers.ts'

const ds = await startServer({ accessTtl: '15m' })
beforeEach(() => ds.dev.reset())

describe('sessions', () => {
  it('an expired access token answers 401; the refreshed one works', async () => {
    const { access_token, refresh_token } = await ds.signIn('olivia')
    assert.equal((await ds.call('/users/me', { token: access_token })).status, 200)

    await ds.dev.clock({ advance: '16m' })
    const expired = await ds.call('/users/me', { token: access_token })
    assert.equal(expired.status, 401)
    assert.equal(expired.body.code, 'token_expired')
    assert.equal(typeof expired.body.error, 'string')

    const refreshed = await ds.call('/auth/refresh', { body: { refresh_token } })
    assert.equal(refreshed.status, 200)
    const retried = await ds.call('/users/me', { token: refreshed.body.data.access_token })
    assert.equal(retried.status, 200)
    assert.equal(retried.body.data.username, 'olivia')
  })

  it('a refresh token revoked by sign-out answers 401, even when the access token had expired', async () => {
    const { access_token, refresh_token } = await ds.signIn('dmitri')
    await ds.dev.clock({ advance: '1h' })
    assert.equal((await ds.call('/auth/logout', { token: access_token, method: 'POST' })).status, 200)
    const r = await ds.call('/auth/refresh', { body: { refresh_token } })
    assert.equal(r.status, 401)
    assert.equal(r.body.code, 'refresh_token_invalid')
  })

  it('a password change ends every other session but keeps the one named', async () => {
    const a = await ds.signIn('quinn')
    const b = await ds.signIn('quinn')
    const r = await ds.call('/users/me/password', {
      method: 'PUT',
      token: a.access_token,
      body: {
        current_password: 'Demo-pass1',
        new_password: 'Fresh-pass2',
        confirm_password: 'Fresh-pass2',
        refresh_token: a.refresh_token,
      },
    })
    assert.equal(r.status, 200, JSON.stringify(r.body))
    assert.equal((await ds.call('/users/me', { token: a.access_token })).status, 200)
    assert.equal((await ds.call('/users/me', { token: b.access_token })).status, 401)
    assert.equal((await ds.call('/auth/refresh', { body: { refresh_token: b.refresh_token } })).status, 401)
    await ds.signIn('quinn', 'Fresh-pass2')
  })

  it('a wrong current password is a 400, not a 401 that would make the client refresh', async () => {
    const { access_token } = await ds.signIn('quinn')
    const r = await ds.call('/users/me/password', {
      method: 'PUT',
      token: access_token,
      body: { current_password: 'nope', new_password: 'Fresh-pass2', confirm_password: 'Fresh-pass2' },
    })
    assert.equal(r.status, 400)
    assert.equal(r.body.code, 'wrong_password')
  })

  it('wrong passwords answer 401, then 429 until the window passes', async () => {
    for (let i = 0; i < 5; i++) {
      const r = await ds.call('/auth/login', { body: { username: 'paula', password: 'wrong' } })
      assert.equal(r.status, 401)
      assert.equal(r.body.code, 'invalid_credentials')
    }
    const blocked = await ds.call('/auth/login', { body: { username: 'paula', password: 'Demo-pass1' } })
    assert.equal(blocked.status, 429)
    assert.equal(blocked.body.code, 'too_many_attempts')
    assert.ok(Number(blocked.headers.get('retry-after')) > 0, 'Retry-After given')
    // Another account from the same address is not locked out.
    await ds.signIn('rory')
    await ds.dev.clock({ advance: '16m' })
    await ds.signIn('paula')
  })

  it('temporary passwords: must be changed first, and an expired one cannot sign in', async () => {
    const { access_token } = await ds.signIn('tara')
    const blocked = await ds.call('/projects', { token: access_token })
    assert.equal(blocked.status, 403)
    assert.equal(blocked.body.code, 'password_change_required')
    const me = await ds.call('/users/me', { token: access_token })
    assert.equal(me.body.data.must_change_password, true)
    const changed = await ds.call('/users/me/password', {
      method: 'PUT',
      token: access_token,
      body: { current_password: 'Demo-pass1', new_password: 'Tara-pass9', confirm_password: 'Tara-pass9' },
    })
    assert.equal(changed.status, 200)
    assert.equal((await ds.call('/projects', { token: access_token })).status, 200)

    const expired = await ds.call('/auth/login', { body: { username: 'elliot', password: 'Demo-pass1' } })
    assert.equal(expired.status, 401)
    assert.equal(expired.body.code, 'temp_password_expired')
  })
})
