import { readFileSync } from 'node:fs'
import { type Context, Hono } from 'hono'
import type { AccessRules } from '../../core/area.ts'
import type { Ctx, Env } from '../../core/context.ts'
import { HttpError, errorBody } from '../../lib/http.ts'
import { fileInside } from '../../lib/files.ts'

// The desktop release feed. The updates folder holds `release.json` (one release whose artifacts name their
// platform and arch) or `<platform>-<arch>.json` (the answer for exactly that pair), and the release files,
// which are served beside the feed so that relative artifact addresses work.

const ALIASES: Record<string, string> = {
  macos: 'darwin',
  mac: 'darwin',
  osx: 'darwin',
  aarch64: 'arm64',
  x86_64: 'amd64',
  x64: 'amd64',
}
const canon = (v: string) => ALIASES[v.toLowerCase()] ?? v.toLowerCase()

function readJson(dir: string, name: string): Record<string, unknown> | null {
  const file = fileInside(dir, name)
  if (!file) return null
  let v: unknown
  try {
    v = JSON.parse(readFileSync(file, 'utf8'))
  } catch {
    throw new HttpError(500, 'internal_error', `${file}: not valid JSON`)
  }
  if (v === null || typeof v !== 'object' || Array.isArray(v))
    throw new HttpError(500, 'internal_error', `${file}: not a JSON object`)
  return v as Record<string, unknown>
}

export function releaseFor(dir: string, platform: string, arch: string): Record<string, unknown> | null {
  const exact = readJson(dir, `${platform}-${arch}.json`)
  if (exact) return exact
  const release = readJson(dir, 'release.json')
  if (!release) return null
  const artifacts = Array.isArray(release['artifacts']) ? (release['artifacts'] as Record<string, unknown>[]) : []
  const fits = (want: string, have: unknown) => typeof have !== 'string' || have === '' || canon(have) === canon(want)
  return artifacts.some((a) => a && fits(platform, a['platform']) && fits(arch, a['arch'])) ? release : null
}

// The shell checks for updates before anyone signs in.
export const access: AccessRules = {
  'GET /desktop/updates/*': 'public',
}

export function routes(ctx: Ctx): Hono<Env> {
  const api = new Hono<Env>()
  const feed = (c: Context) => {
    c.header('Cache-Control', 'no-store')
    const dir = ctx.opts.updatesDir
    const rest = c.req.path.replace(/^\/api\/v1\/desktop\/updates\/?/, '')
    const parts = rest.split('/')
    if (!dir || parts.length < 2 || parts.some((p) => p === '')) return c.body(null, 204)
    // Anything after the platform that names a file of the folder is that file.
    const file = fileInside(dir, parts.slice(1).join('/'))
    if (file) {
      c.header('Content-Type', 'application/octet-stream')
      return c.body(readFileSync(file))
    }
    if (parts.length !== 2) return c.json(errorBody({ message: 'Not found.', code: 'not_found' }), 404)
    const release = releaseFor(dir, decodeURIComponent(parts[0]!), decodeURIComponent(parts[1]!))
    return release ? c.json(release) : c.body(null, 204)
  }
  api.get('/desktop/updates/*', feed)
  return api
}
