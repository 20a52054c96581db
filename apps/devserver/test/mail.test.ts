import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import { createDevserver } from '../src/app.ts'
import { parseCli } from '../src/cli.ts'
import { DEMO_TOKENS } from '../src/demo.ts'

describe('mail view (make run)', () => {
  const { app } = createDevserver(parseCli(['--mail-view'], {}), () => {})
  const json = { 'content-type': 'application/json' }

  it('shows the sent links as a page, escaped, beside the demo links; the rest of the control API stays off', async () => {
    const login = await app.request('/api/v1/auth/login', {
      method: 'POST',
      headers: json,
      body: JSON.stringify({ username: 'rory', password: 'Demo-pass1' }),
    })
    const { access_token } = ((await login.json()) as { data: { access_token: string } }).data
    const change = await app.request('/api/v1/users/me', {
      method: 'PUT',
      headers: { ...json, authorization: `Bearer ${access_token}` },
      body: JSON.stringify({ username: 'rory', full_name: 'Rory Byrne', email: '<img/src/onerror=alert(1)>@evil.example' }),
    })
    assert.equal(change.status, 200)

    const res = await app.request('/__dev/mail', { headers: { accept: 'text/html' } })
    assert.equal(res.status, 200)
    assert.match(res.headers.get('content-security-policy') ?? '', /default-src 'none'/)
    const html = await res.text()
    assert.ok(!html.includes('<img'), 'the address is shown as text')
    assert.match(html, /&#60;img\/src\/onerror=alert\(1\)&#62;@evil\.example/)
    assert.match(html, /href="\/verify_email\?id=\d+&#38;code=vfy_/)
    assert.ok(html.includes(`/invite#${DEMO_TOKENS.invite.valid}`) && html.includes(`/reset-password#${DEMO_TOKENS.reset.valid}`))

    const list = (await (await app.request('/__dev/mail')).json()) as { data: { to: string }[] }
    assert.deepEqual(
      list.data.map((m) => m.to),
      ['<img/src/onerror=alert(1)>@evil.example'],
    )
    assert.equal((await app.request('/__dev/reset', { method: 'POST', headers: json, body: '{}' })).status, 404)
  })
})
