import { Hono } from 'hono'
import type { GiteaConnection, GiteaStatus } from '@quillbank/contract'
import type { AccessRules } from '../../core/area.ts'
import type { Ctx, Env } from '../../core/context.ts'
import { companyAccess } from '../../core/session.ts'
import { ok } from '../../lib/http.ts'
import { giteaNotConfigured } from './state.ts'

export const access: AccessRules = {
  'GET /me/gitea': { tempPasswordOk: true },
}

export function routes(ctx: Ctx): Hono<Env> {
  const api = new Hono<Env>()
  api.get('/me/gitea', (c) => {
    if (!ctx.store.state.settings.gitea_configured) throw giteaNotConfigured()
    const rec = ctx.store.state.gitea[c.get('session').user.id]
    const data: GiteaConnection = rec
      ? { connected: rec.connected, login: rec.connected ? rec.login : '', expires_at: rec.expires_at, reconnect_required: rec.reconnect_required }
      : { connected: false, login: '', expires_at: null, reconnect_required: false }
    return ok(c, data)
  })

  api.get('/gitea/status', (c) => {
    companyAccess(c)
    const data: GiteaStatus = { configured: ctx.store.state.settings.gitea_configured, repo_org: ctx.store.state.settings.gitea_configured ? 'brightforge' : '' }
    return ok(c, data)
  })
  return api
}
