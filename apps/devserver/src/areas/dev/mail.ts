import { type Context, Hono } from 'hono'
import type { Ctx, Env } from '../../core/context.ts'
import { DEMO_LINKS } from '../../demo.ts'
import { clientIp } from '../../lib/guard.ts'
import { forbidden, ok } from '../../lib/http.ts'

const esc = (s: string) => s.replace(/[&<>"']/g, (ch) => `&#${ch.charCodeAt(0)};`)
const loopback = (ip: string) => ip === 'local' || /^(::ffff:)?127\./.test(ip) || ip === '::1'
const wantsPage = (c: Context) => /text\/html/.test(c.req.header('accept') ?? '')

/** The mail page: what the server "sent" (newest first), and the demo's seeded links. */
function page(ctx: Ctx): string {
  const link = (path: string) => `<a href="${esc(path)}">${esc(path)}</a>`
  const sent = [...ctx.outbox].reverse()
  const rows = sent
    .map((m) => `<tr><td>${esc(m.at)}</td><td>${esc(m.to)}</td><td>${esc(m.subject)}</td><td>${link(m.link)}</td></tr>`)
    .join('')
  const demo = DEMO_LINKS.map((l) => `<li>${esc(l.label)}: ${link(l.path)}</li>`).join('')
  return `<!doctype html><html lang="en"><meta charset="utf-8"><meta http-equiv="refresh" content="5">
<meta name="viewport" content="width=device-width, initial-scale=1"><title>Devserver mail</title>
<style>body{font-family:system-ui;margin:2rem;max-width:70rem}table{border-collapse:collapse;width:100%}td,th{text-align:left;padding:.4rem;border-bottom:1px solid #ddd;overflow-wrap:anywhere}</style>
<h1>Mail the devserver sent</h1>
${sent.length ? `<table><tr><th>Sent</th><th>To</th><th>Subject</th><th>Link</th></tr>${rows}</table>` : '<p>Nothing sent since the server started. Changing your e-mail address on the profile page sends a confirmation link.</p>'}
<h2>Links of the demo</h2><p>Each works once, the reset within a day; a fresh demo brings them back.</p><ul>${demo}</ul></html>`
}

/**
 * `GET /mail`: the sent links as JSON for tests, or as a page for a browser. It answers callers on this
 * computer only, since the links sign people in.
 */
export function mailRoutes(ctx: Ctx): Hono<Env> {
  const r = new Hono<Env>()
  r.get('/mail', (c) => {
    if (!loopback(clientIp(c))) throw forbidden('The mail view answers on this computer only.')
    if (!wantsPage(c)) return ok(c, ctx.outbox)
    c.header('Content-Security-Policy', "default-src 'none'; style-src 'unsafe-inline'")
    return c.html(page(ctx))
  })
  return r
}
