import { type Context, Hono } from 'hono'
import type { Company } from '@quillbank/contract'
import { accessFor } from '../../core/access.ts'
import type { AccessRules } from '../../core/area.ts'
import type { Ctx, Env } from '../../core/context.ts'
import { companyAccess } from '../../core/session.ts'
import { bad, body, forbidden, notFound, ok, str } from '../../lib/http.ts'
import { imageReply, uploadedImage } from '../../lib/images.ts'
import { createCompany, type CompanyRec } from './state.ts'

// The company list and a company's own paths name their company themselves.
export const access: AccessRules = {
  'GET /companies': { tempPasswordOk: true, ignoreCompanyHeader: true },
  'POST /companies': { ignoreCompanyHeader: true },
  'PATCH /companies/:id': { ignoreCompanyHeader: true },
  'GET /companies/:id/logo': { tempPasswordOk: true, ignoreCompanyHeader: true },
}

export function companyRecord(c: CompanyRec): Company {
  return { id: c.id, name: c.name, has_logo: c.logo !== null, logo_updated_at: c.logo_updated_at }
}

function companyName(b: Record<string, unknown>): string {
  const name = str(b, 'name')
  if (name === '') throw bad('name: Name is required.')
  if ([...name].length > 200) throw bad('name: Use at most 200 characters.')
  return name
}

const LOGO_TYPES = ['image/png', 'image/jpeg', 'image/webp', 'image/svg+xml']
const LOGO_MAX = 524_288

export function routes(ctx: Ctx): Hono<Env> {
  const api = new Hono<Env>()
  const store = ctx.store

  api.get('/companies', (c) => {
    const { user } = c.get('session')
    const list = store
      .membershipsOf(user.id)
      .map((m) => store.company(m.company_id))
      .filter((x): x is CompanyRec => x !== undefined)
    return ok(c, list.map(companyRecord))
  })

  api.post('/companies', async (c) => {
    const { user } = c.get('session')
    if (!user.is_site_admin && !store.state.settings.allow_org_creation)
      throw forbidden('Only the site admin can create companies on this server.')
    const name = companyName(await body(c))
    return ok(c, companyRecord(createCompany(ctx, name, user.id)), undefined, 201)
  })

  const memberCompany = (c: Context<Env>) => {
    const { user } = c.get('session')
    const company = store.company(c.req.param('id') ?? '')
    const m = company && store.membership(user.id, company.id)
    if (!company || !m) throw notFound('Company not found.')
    return { company, access: accessFor(store, m) }
  }

  api.patch('/companies/:id', async (c) => {
    const { company, access } = memberCompany(c)
    if (!access.isOwner) throw forbidden('Only an Owner can rename the company.', 'permission_denied')
    company.name = companyName(await body(c))
    return ok(c, companyRecord(company))
  })

  api.get('/companies/:id/logo', (c) => {
    const { company } = memberCompany(c)
    if (!company.logo) throw notFound('This company has no logo.')
    return imageReply(c, company.logo)
  })

  // Branding of the active company; the company logo is the one the switcher shows.
  const owner = (c: Context<Env>) => {
    const a = companyAccess(c)
    if (!a.access.isOwner) throw forbidden('Only an Owner can change the branding.', 'permission_denied')
    return a.company
  }
  api.get('/settings/branding', (c) => {
    const { company } = companyAccess(c)
    return ok(c, {
      has_logo: company.logo !== null,
      logo_updated_at: company.logo_updated_at,
      has_cover_logo: company.cover_logo !== null,
      cover_logo_updated_at: company.cover_logo_updated_at,
      accent_color: company.accent_color,
    })
  })
  for (const [path, field, stamp] of [
    ['/settings/branding/logo', 'logo', 'logo_updated_at'],
    ['/settings/branding/cover-logo', 'cover_logo', 'cover_logo_updated_at'],
  ] as const) {
    api.get(path, (c) => {
      const blob = companyAccess(c).company[field]
      if (!blob) throw notFound('No logo is set.')
      return imageReply(c, blob)
    })
    api.put(path, async (c) => {
      const company = owner(c)
      company[field] = await uploadedImage(c, LOGO_TYPES, LOGO_MAX, 'That file is over 512 KB. Choose a smaller logo.')
      company[stamp] = ctx.clock.iso()
      return ok(c, companyRecord(company))
    })
    api.delete(path, (c) => {
      const company = owner(c)
      company[field] = null
      company[stamp] = ctx.clock.iso()
      return ok(c, companyRecord(company))
    })
  }
  return api
}
