import { existsSync, readFileSync } from 'node:fs'
import { extname, join } from 'node:path'
import { type Context, Hono } from 'hono'
import type { Ctx, Env } from '../../core/context.ts'
import { contentType, fileInside } from '../../lib/files.ts'
import { errorBody } from '../../lib/http.ts'

const NOT_BUILT = `<!doctype html><html lang="en"><meta charset="utf-8"><title>Quillbank devserver</title>
<body style="font-family:system-ui;background:#09090b;color:#fafafa;padding:3rem">
<h1>The web client is not built</h1><p>Run <code>npm run build -w apps/web</code>, or start the devserver with <code>--web DIR</code>.</p></body></html>`

/** The published web client at the root, with its manifest; unknown page paths get `index.html`. */
export function routes(ctx: Ctx): Hono<Env> {
  const app = new Hono<Env>()
  const serve = (c: Context<Env>) => {
    const root = ctx.opts.webDir
    const path = c.req.path
    const file = fileInside(root, path)
    const send = (full: string) => {
      const name = full.slice(root.length)
      c.header('Content-Type', contentType(full))
      c.header('X-Content-Type-Options', 'nosniff')
      c.header('Cache-Control', /[\\/]assets[\\/]/.test(name) ? 'public, max-age=31536000, immutable' : 'no-cache')
      return c.body(readFileSync(full))
    }
    if (file) return send(file)
    const index = join(root, 'index.html')
    const wantsPage = extname(path) === '' || (c.req.header('accept') ?? '').includes('text/html')
    if (!wantsPage || path === '/ui-manifest.json') return c.json(errorBody({ message: 'Not found.', code: 'not_found' }), 404)
    if (!existsSync(index)) return c.html(NOT_BUILT, 503)
    return send(index)
  }
  app.get('*', serve)
  return app
}
