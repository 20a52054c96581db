import type { GiteaConnection, GiteaStatus } from '@quillbank/contract'
import type { Api, Ctx } from '../context.ts'
import { HttpError, ok } from '../lib/http.ts'
import { auth, companyAccess } from '../session.ts'

export const giteaNotConfigured = () => new HttpError(503, 'gitea_not_configured', 'Gitea is not configured on this server.')

export function register(api: Api, ctx: Ctx): void {
  api.get('/me/gitea', auth(ctx, { tempPasswordOk: true }), (c) => {
    if (!ctx.store.state.settings.gitea_configured) throw giteaNotConfigured()
    const rec = ctx.store.state.gitea[c.get('session').user.id]
    const data: GiteaConnection = rec
      ? { connected: rec.connected, login: rec.connected ? rec.login : '', expires_at: rec.expires_at, reconnect_required: rec.reconnect_required }
      : { connected: false, login: '', expires_at: null, reconnect_required: false }
    return ok(c, data)
  })

  api.get('/gitea/status', auth(ctx), (c) => {
    companyAccess(c)
    const data: GiteaStatus = { configured: ctx.store.state.settings.gitea_configured, repo_org: ctx.store.state.settings.gitea_configured ? 'brightforge' : '' }
    return ok(c, data)
  })
}
