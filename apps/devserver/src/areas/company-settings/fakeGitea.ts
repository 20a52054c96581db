// A small stand-in for Gitea's OAuth sign-in page: it sends `code` and `state` (or an error) back to the redirect address.
import { randomBytes } from 'node:crypto'
import { type Context, Hono } from 'hono'
import type { Ctx, Env } from '../../core/context.ts'
import { findAttempt } from './state.ts'

export const FAKE_GITEA_AUTHORIZE = '/fake-gitea/login/oauth/authorize'

const esc = (s: string) => s.replace(/[&<>"']/g, (ch) => `&#${ch.charCodeAt(0)};`)

function page(title: string, inner: string, status: 200 | 400 = 200) {
  const html = `<!doctype html><html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>${esc(title)}</title>
<style>body{font-family:system-ui,sans-serif;background:#f4f4f5;color:#18181b;margin:0;padding:2rem 1rem}
main{max-width:26rem;margin:0 auto;background:#fff;border:1px solid #e4e4e7;border-radius:12px;padding:1.5rem}
h1{font-size:1.25rem;margin:0 0 .75rem}label{display:block;font-size:.875rem;font-weight:600;margin:1rem 0 .25rem}
input{width:100%;box-sizing:border-box;padding:.5rem;border:1px solid #a1a1aa;border-radius:6px;font:inherit}
.row{display:flex;gap:.5rem;margin-top:1.25rem}button{font:inherit;padding:.5rem 1rem;border-radius:6px;border:1px solid #3f3f46;background:#fff;cursor:pointer}
button[value=allow]{background:#166534;border-color:#166534;color:#fff}</style></head>
<body><main>${inner}</main></body></html>`
  return { html, status }
}

/** Mounted at the server's root, outside the API: it is Gitea's page, not Quillbank's. */
export function fakeGiteaRoutes(ctx: Ctx): Hono<Env> {
  const app = new Hono<Env>()
  const st = () => ctx.store.state

  // The request must come from this server's own connect call: its client, its redirect address, a live state.
  function check(c: Context<Env>, q: (k: string) => string) {
    const origin = new URL(c.req.url).origin
    const attempt = findAttempt(st(), q('state'), ctx.clock.now())
    const valid =
      q('response_type') === 'code' &&
      q('client_id') !== '' &&
      q('client_id') === st().instance_gitea.oauth_client_id &&
      q('redirect_uri') === `${origin}/settings/gitea/callback` &&
      attempt !== undefined
    return valid ? { attempt, redirect: q('redirect_uri') } : null
  }

  app.get(FAKE_GITEA_AUTHORIZE, (c) => {
    const q = (k: string) => c.req.query(k) ?? ''
    const ok = check(c, q)
    if (!ok) {
      const p = page('Gitea', '<h1>This sign-in request is not valid</h1><p>Start again from Quillbank.</p>', 400)
      return c.html(p.html, p.status)
    }
    const hidden = ['client_id', 'redirect_uri', 'response_type', 'state']
      .map((k) => `<input type="hidden" name="${k}" value="${esc(q(k))}">`)
      .join('')
    const p = page(
      'Authorize Quillbank – Gitea',
      `<h1>Authorize Quillbank</h1><p>Quillbank wants to act on Gitea as you.</p>
<form method="post" action="${FAKE_GITEA_AUTHORIZE}">${hidden}
<label for="login">Gitea account</label><input id="login" name="login" value="${esc(ok.attempt.login)}" autocomplete="username" required>
<div class="row"><button type="submit" name="decision" value="allow">Authorize</button><button type="submit" name="decision" value="deny">Cancel</button></div></form>`,
    )
    return c.html(p.html, p.status)
  })

  app.post(FAKE_GITEA_AUTHORIZE, async (c) => {
    const form = await c.req.parseBody()
    const q = (k: string) => (typeof form[k] === 'string' ? (form[k] as string) : '')
    const ok = check(c, q)
    if (!ok) {
      const p = page('Gitea', '<h1>This sign-in request is not valid</h1><p>Start again from Quillbank.</p>', 400)
      return c.html(p.html, p.status)
    }
    const back = new URL(ok.redirect)
    if (q('decision') !== 'allow') {
      back.searchParams.set('error', 'access_denied')
      back.searchParams.set('error_description', 'The request was denied in Gitea.')
    } else {
      const login = q('login').trim().slice(0, 100)
      ok.attempt.code = randomBytes(16).toString('hex')
      if (login !== '') ok.attempt.login = login
      back.searchParams.set('code', ok.attempt.code)
    }
    back.searchParams.set('state', ok.attempt.state)
    return c.redirect(back.toString(), 302)
  })
  return app
}
