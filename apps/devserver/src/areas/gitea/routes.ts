import { Hono } from 'hono'
import type { GiteaStatus } from '@quillbank/contract'
import type { AccessRules } from '../../core/area.ts'
import type { Ctx, Env } from '../../core/context.ts'
import { companyAccess } from '../../core/session.ts'
import { ok } from '../../lib/http.ts'
import { companyRepoOrg, connectionOf } from '../company-settings/index.ts'
import { giteaNotConfigured } from './state.ts'

export const access: AccessRules = {
  'GET /me/gitea': { tempPasswordOk: true },
}

export function routes(ctx: Ctx): Hono<Env> {
  const api = new Hono<Env>()
  api.get('/me/gitea', (c) => {
    if (!ctx.store.state.settings.gitea_configured) throw giteaNotConfigured()
    return ok(c, connectionOf(ctx, c.get('session').user.id))
  })

  api.get('/gitea/status', (c) => {
    const { company } = companyAccess(c)
    const configured = ctx.store.state.settings.gitea_configured
    const data: GiteaStatus = { configured, repo_org: configured ? companyRepoOrg(ctx.store.state, company.id) : '' }
    return ok(c, data)
  })
  return api
}
