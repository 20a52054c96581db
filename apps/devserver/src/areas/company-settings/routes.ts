// Company branding and Gitea settings, the personal Gitea sign-in, and the site administrator's instance settings.
import { type Context, Hono } from 'hono'
import type { AdminInstance, Branding, CompanyGitea, GiteaConnection, InstanceGitea } from '@quillbank/contract'
import { accessFor } from '../../core/access.ts'
import type { AccessRules } from '../../core/area.ts'
import type { Ctx, Env } from '../../core/context.ts'
import { HttpError, bad, body, bool, forbidden, notFound, ok, str } from '../../lib/http.ts'
import { newToken } from '../../lib/ids.ts'
import { companyAccess } from '../../core/session.ts'
import type { CompanyRec } from '../companies/state.ts'
import type { State } from '../index.ts'
import { FAKE_GITEA_AUTHORIZE } from './fakeGitea.ts'
import {
  GITEA_TOKEN_TTL_MS,
  emptyCompanyGitea,
  emptyInstanceGitea,
  endAttempt,
  findAttempt,
  hintOf,
  startAttempt,
} from './state.ts'

type AreaState = State

// A company's Gitea settings name their company in the path; the instance settings belong to no company.
export const access: AccessRules = {
  'GET /companies/:id/gitea': { ignoreCompanyHeader: true },
  'PUT /companies/:id/gitea': { ignoreCompanyHeader: true },
  'GET /admin/instance': { ignoreCompanyHeader: true },
  'PATCH /admin/instance': { ignoreCompanyHeader: true },
  'PUT /admin/gitea': { ignoreCompanyHeader: true },
  'DELETE /admin/gitea': { ignoreCompanyHeader: true },
  'POST /admin/gitea/webhook-secret': { ignoreCompanyHeader: true },
}

const HEX = /^#[0-9a-f]{6}$/i
const OWNER_MAX = 50
const NAME_MAX = 100

export const callbackPath = '/settings/gitea/callback'
export const originOf = (c: Context) => new URL(c.req.url).origin

export function brandingRecord(company: CompanyRec): Branding {
  return {
    has_logo: company.logo !== null,
    logo_updated_at: company.logo_updated_at,
    has_cover_logo: company.cover_logo !== null,
    cover_logo_updated_at: company.cover_logo_updated_at,
    accent_color: company.accent_color,
  }
}

export function companyGiteaRecord(s: AreaState, companyId: string): CompanyGitea {
  const r = s.company_gitea[companyId] ?? emptyCompanyGitea()
  return {
    repo_org: r.repo_org,
    allowed_owners: [...r.allowed_owners],
    bot_token_set: r.bot_token_set,
    bot_token_hint: r.bot_token_set ? `…${r.bot_token_hint}` : '',
  }
}

export function instanceRecord(s: AreaState, origin: string): AdminInstance {
  const g = s.instance_gitea
  const gitea: InstanceGitea = {
    configured: s.settings.gitea_configured,
    server_version: s.settings.gitea_configured ? g.server_version : '',
    url: g.url,
    allow_insecure_http: g.allow_insecure_http,
    oauth_client_id: g.oauth_client_id,
    service_token_set: g.service_token !== '',
    service_token_hint: g.service_token ? `…${hintOf(g.service_token)}` : '',
    oauth_client_secret_set: g.oauth_client_secret !== '',
    oauth_redirect_url: `${origin}${callbackPath}`,
    webhook_url: `${origin}/api/v1/gitea/webhook`,
    webhook_secret_set: g.webhook_secret !== '',
  }
  return { allow_org_creation: s.settings.allow_org_creation, gitea }
}

/** The user's connection as the server reports it: a lapsed token needs a new sign-in (the fake cannot refresh). */
export function connectionOf(ctx: Ctx, userId: string): GiteaConnection {
  const rec = ctx.store.state.gitea[userId]
  if (!rec) return { connected: false, login: '', expires_at: null, reconnect_required: false }
  if (rec.connected && rec.expires_at !== null && Date.parse(rec.expires_at) <= ctx.clock.now()) rec.reconnect_required = true
  return {
    connected: rec.connected,
    login: rec.connected ? rec.login : '',
    expires_at: rec.expires_at,
    reconnect_required: rec.reconnect_required,
  }
}

/** The organisation new repositories of a company go to. */
export function companyRepoOrg(s: AreaState, companyId: string): string {
  return s.company_gitea[companyId]?.repo_org ?? ''
}

export const oauthConfigured = (s: AreaState) =>
  s.settings.gitea_configured && s.instance_gitea.oauth_client_id !== '' && s.instance_gitea.oauth_client_secret !== ''

const oauthNotConfigured = () => new HttpError(503, 'gitea_oauth_not_configured', 'Gitea sign-in is not set up on this server.')
const siteAdminRequired = () => forbidden('Only the site admin can change these settings.', 'site_admin_required')

function ownerList(v: unknown): string[] {
  if (v === undefined || v === null) return []
  if (!Array.isArray(v) || v.some((x) => typeof x !== 'string')) throw bad('allowed_owners: must be a list of names')
  const out: string[] = []
  for (const raw of v as string[]) {
    const name = raw.trim().replace(/^@/, '')
    if (name === '') continue
    if ([...name].length > NAME_MAX) throw bad(`allowed_owners: a name has at most ${NAME_MAX} characters`)
    if (!/^[A-Za-z0-9_.-]+$/.test(name)) throw bad(`allowed_owners: "${name}" is not a Gitea user or organization name`)
    if (!out.some((o) => o.toLowerCase() === name.toLowerCase())) out.push(name)
  }
  if (out.length > OWNER_MAX) throw bad(`allowed_owners: at most ${OWNER_MAX} owners`)
  return out
}

/** The Gitea address as the fake checks it: a full http(s) address; hosts under ".invalid" cannot be reached. */
function giteaUrl(text: string, insecureOk: boolean): string {
  let u: URL
  try {
    u = new URL(text)
  } catch {
    throw bad('url: Enter the full address of your Gitea server.', 'gitea_url_invalid')
  }
  if ((u.protocol !== 'https:' && u.protocol !== 'http:') || u.username || u.password)
    throw bad('url: Enter the full address of your Gitea server.', 'gitea_url_invalid')
  if (u.protocol === 'http:' && !insecureOk) throw bad('url: This address uses plain HTTP.', 'gitea_insecure_url')
  if (u.hostname.endsWith('.invalid'))
    throw new HttpError(502, 'gitea_unreachable', 'The server could not reach Gitea at this address.')
  return text.replace(/\/+$/, '')
}

const sameOrigin = (a: string, b: string) => {
  try {
    return new URL(a).origin === new URL(b).origin
  } catch {
    return false
  }
}

export function routes(ctx: Ctx): Hono<Env> {
  const api = new Hono<Env>()
  const st = () => ctx.store.state

  const owner = (c: Context<Env>) => {
    const a = companyAccess(c)
    if (!a.access.isOwner) throw forbidden('Only an Owner can change the branding.', 'permission_denied')
    return a.company
  }

  api.patch('/settings/branding', async (c) => {
    const company = owner(c)
    const b = await body(c)
    const accent = str(b, 'accent_color', { max: 7 })
    if (accent !== '' && !HEX.test(accent)) throw bad('accent_color: Enter a hex colour like #7b5df9.')
    company.accent_color = accent.toLowerCase()
    return ok(c, brandingRecord(company))
  })

  // These paths name their company themselves.
  const companyOwner = (c: Context<Env>) => {
    const { user } = c.get('session')
    const company = ctx.store.company(c.req.param('id') ?? '')
    const m = company && ctx.store.membership(user.id, company.id)
    if (!company || !m) throw notFound('Company not found.')
    if (!accessFor(ctx.store, m).isOwner)
      throw forbidden('Only an Owner can change the company’s Gitea settings.', 'permission_denied')
    return company
  }
  api.get('/companies/:id/gitea', (c) => ok(c, companyGiteaRecord(st(), companyOwner(c).id)))

  api.put('/companies/:id/gitea', async (c) => {
    const company = companyOwner(c)
    const b = await body(c)
    const next = { ...(st().company_gitea[company.id] ?? emptyCompanyGitea()) }
    next.repo_org = str(b, 'repo_org', { max: NAME_MAX })
    if (next.repo_org !== '' && !/^[A-Za-z0-9_.-]+$/.test(next.repo_org))
      throw bad('repo_org: Use letters, digits, dots, dashes or underscores.')
    next.allowed_owners = ownerList(b['allowed_owners'])
    if (b['bot_token'] !== undefined) {
      const token = str(b, 'bot_token', { max: 500 })
      if (token !== '' && !st().settings.gitea_configured)
        throw new HttpError(503, 'gitea_not_configured', 'Gitea is not configured on this server.')
      next.bot_token_set = token !== ''
      next.bot_token_hint = token === '' ? '' : hintOf(token)
    }
    st().company_gitea[company.id] = next
    return ok(c, companyGiteaRecord(st(), company.id))
  })

  // The personal sign-in: connect gives Gitea's authorize address, the callback trades the code for tokens.
  api.post('/me/gitea/connect', (c) => {
    const s = st()
    if (!oauthConfigured(s)) throw oauthNotConfigured()
    const { user } = c.get('session')
    const desktop = c.req.query('client') === 'desktop'
    const attempt = startAttempt(s, user.id, desktop, ctx.clock.now(), user.gitea_login || user.username)
    const origin = originOf(c)
    const q = new URLSearchParams({
      client_id: s.instance_gitea.oauth_client_id,
      redirect_uri: `${origin}${callbackPath}`,
      response_type: 'code',
      state: attempt.state,
    })
    return ok(c, { authorize_url: `${origin}${FAKE_GITEA_AUTHORIZE}?${q.toString()}` })
  })

  api.post('/me/gitea/callback', async (c) => {
    const s = st()
    if (!oauthConfigured(s)) throw oauthNotConfigured()
    const { user } = c.get('session')
    const b = await body(c)
    const state = str(b, 'state', { max: 200 })
    const code = str(b, 'code', { max: 200 })
    const attempt = findAttempt(s, state, ctx.clock.now())
    if (!attempt || attempt.user_id !== user.id)
      throw bad('The sign-in expired or belongs to someone else.', 'oauth_state_invalid')
    if (attempt.code === null || code !== attempt.code) {
      endAttempt(s, state)
      throw bad('Gitea refused the code.', 'gitea_oauth_rejected')
    }
    endAttempt(s, state)
    const login = attempt.login.toLowerCase()
    const taken = s.users.some(
      (u) =>
        u.id !== user.id &&
        ((s.gitea[u.id]?.connected && s.gitea[u.id]!.login.toLowerCase() === login) || u.gitea_login.toLowerCase() === login),
    )
    if (taken) throw new HttpError(409, 'gitea_linked', 'That Gitea account is already connected to another member.')
    s.gitea[user.id] = {
      connected: true,
      login: attempt.login,
      expires_at: ctx.clock.iso(ctx.clock.now() + GITEA_TOKEN_TTL_MS),
      reconnect_required: false,
    }
    user.gitea_login = attempt.login
    return ok(c, connectionOf(ctx, user.id))
  })

  api.delete('/me/gitea', (c) => {
    const { user } = c.get('session')
    delete st().gitea[user.id]
    return ok(c, connectionOf(ctx, user.id))
  })

  // Instance settings: the site administrator only.
  const requireSiteAdmin = (c: Context<Env>) => {
    if (c.get('session').user.is_site_admin !== true) throw siteAdminRequired()
  }

  api.get('/admin/instance', (c) => {
    requireSiteAdmin(c)
    return ok(c, instanceRecord(st(), originOf(c)))
  })

  api.patch('/admin/instance', async (c) => {
    requireSiteAdmin(c)
    const allow = bool(await body(c), 'allow_org_creation')
    if (allow === undefined) throw bad('allow_org_creation: must be true or false')
    st().settings.allow_org_creation = allow
    return ok(c, instanceRecord(st(), originOf(c)))
  })

  api.put('/admin/gitea', async (c) => {
    requireSiteAdmin(c)
    const s = st()
    const b = await body(c)
    const insecure = bool(b, 'allow_insecure_http') ?? false
    const url = giteaUrl(str(b, 'url', { max: 500 }), insecure)
    const clientId = str(b, 'oauth_client_id', { max: 200 })
    const token = b['service_token'] === undefined ? undefined : str(b, 'service_token', { max: 500 })
    const secret = b['oauth_client_secret'] === undefined ? undefined : str(b, 'oauth_client_secret', { max: 500 })
    const prev = s.instance_gitea
    const moves = prev.url !== '' && !sameOrigin(prev.url, url)
    if (moves && ((prev.service_token !== '' && !token) || (prev.oauth_client_secret !== '' && !secret)))
      throw bad(
        'Enter the service token and OAuth client secret again when you change the Gitea address.',
        'gitea_secrets_required',
      )
    const serviceToken = token || prev.service_token
    if (serviceToken === '') throw bad('service_token: Enter the service token.')
    // The fake Gitea turns away tokens that say so.
    if (serviceToken.toLowerCase().startsWith('rejected'))
      throw new HttpError(502, 'gitea_token_rejected', 'Gitea rejected the service token.')
    if (moves) {
      // Another server: nobody's Gitea account or bot token is good there.
      s.gitea = {}
      for (const id of Object.keys(s.company_gitea))
        s.company_gitea[id] = { ...s.company_gitea[id]!, bot_token_set: false, bot_token_hint: '' }
    }
    s.instance_gitea = {
      ...prev,
      url,
      allow_insecure_http: insecure,
      oauth_client_id: clientId,
      service_token: serviceToken,
      oauth_client_secret: secret || prev.oauth_client_secret,
      server_version: prev.server_version || '1.22.3',
    }
    s.settings.gitea_configured = true
    ctx.log('devserver: Gitea connection saved')
    return ok(c, instanceRecord(s, originOf(c)))
  })

  api.delete('/admin/gitea', (c) => {
    requireSiteAdmin(c)
    const s = st()
    s.instance_gitea = { ...emptyInstanceGitea(), webhook_secret: s.instance_gitea.webhook_secret }
    s.settings.gitea_configured = false
    s.gitea = {}
    s.gitea_oauth = []
    return ok(c, instanceRecord(s, originOf(c)))
  })

  api.post('/admin/gitea/webhook-secret', (c) => {
    requireSiteAdmin(c)
    const secret = newToken('whsec_')
    st().instance_gitea.webhook_secret = secret
    return ok(c, { secret })
  })
  return api
}
