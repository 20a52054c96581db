import type { Context } from 'hono'
import type { Company } from '@quillbank/contract'
import { accessFor } from '../access.ts'
import type { Api, Ctx, Env } from '../context.ts'
import { HttpError, bad, body, forbidden, notFound, ok, str } from '../lib/http.ts'
import { newId } from '../lib/ids.ts'
import { sniffImage } from '../lib/images.ts'
import { companyRoles } from '../seed.ts'
import { auth, companyAccess } from '../session.ts'
import type { Blob, CompanyRec } from '../store.ts'

export function companyRecord(c: CompanyRec): Company {
  return { id: c.id, name: c.name, has_logo: c.logo !== null, logo_updated_at: c.logo_updated_at }
}

/** A new company with the standard roles and its own internal client; the creator becomes its Owner. */
export function createCompany(ctx: Ctx, name: string, ownerId: string): CompanyRec {
  const now = ctx.clock.iso()
  const company: CompanyRec = { id: newId(), name, created_at: now, logo: null, logo_updated_at: null, cover_logo: null, cover_logo_updated_at: null, accent_color: '' }
  const s = ctx.store.state
  s.companies.push(company)
  const roles = companyRoles(company.id, () => newId())
  s.roles.push(...roles)
  s.clients.push({ id: newId(), company_id: company.id, name, legal_name: name, tax_id: '', email: '', phone: '', notes: '', status: 'active', account_owner_id: ownerId, owner_only: false, is_internal: true })
  s.memberships.push({ company_id: company.id, user_id: ownerId, role_ids: [roles.find((r) => r.is_system)!.id], client_ids: [], project_ids: [], project_roles: {}, joined_at: now })
  return company
}

function companyName(b: Record<string, unknown>): string {
  const name = str(b, 'name')
  if (name === '') throw bad('name: Name is required.')
  if ([...name].length > 200) throw bad('name: Use at most 200 characters.')
  return name
}

/** Image bytes as a reply; SVG is kept from running anything when opened directly. */
export function imageReply(c: Context, blob: Blob) {
  c.header('Content-Type', blob.type)
  c.header('Cache-Control', 'private, max-age=0, must-revalidate')
  c.header('X-Content-Type-Options', 'nosniff')
  c.header('Content-Security-Policy', "default-src 'none'; style-src 'unsafe-inline'; sandbox")
  return c.body(Buffer.from(blob.data, 'base64'))
}

/** The multipart `file` field as an image of an allowed type and size. */
export async function uploadedImage(c: Context, allowed: string[], maxBytes: number, tooBig: string): Promise<Blob> {
  const type = c.req.header('content-type') ?? ''
  if (!type.toLowerCase().startsWith('multipart/form-data')) throw bad('Send the file as multipart form data in the field "file".', 'bad_request')
  const form = await c.req.parseBody()
  const file = form['file']
  if (!(file instanceof File)) throw bad('file: Choose a file to upload.')
  if (file.size > maxBytes) throw new HttpError(413, 'file_too_large', tooBig)
  const bytes = new Uint8Array(await file.arrayBuffer())
  const kind = sniffImage(bytes)
  if (!kind || !allowed.includes(kind)) throw new HttpError(415, 'unsupported_file_type', 'That file type is not supported.')
  return { type: kind, data: Buffer.from(bytes).toString('base64') }
}

const LOGO_TYPES = ['image/png', 'image/jpeg', 'image/webp', 'image/svg+xml']
const LOGO_MAX = 524_288

export function register(api: Api, ctx: Ctx): void {
  const store = ctx.store
  // These paths name their company themselves.
  const signedIn = auth(ctx, { ignoreCompanyHeader: true, tempPasswordOk: true })

  api.get('/companies', signedIn, (c) => {
    const { user } = c.get('session')
    const list = store.membershipsOf(user.id).map((m) => store.company(m.company_id)).filter((x): x is CompanyRec => x !== undefined)
    return ok(c, list.map(companyRecord))
  })

  api.post('/companies', auth(ctx, { ignoreCompanyHeader: true }), async (c) => {
    const { user } = c.get('session')
    if (!user.is_site_admin && !store.state.settings.allow_org_creation) throw forbidden('Only the site admin can create companies on this server.')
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

  api.patch('/companies/:id', auth(ctx, { ignoreCompanyHeader: true }), async (c) => {
    const { company, access } = memberCompany(c)
    if (!access.isOwner) throw forbidden('Only an Owner can rename the company.', 'permission_denied')
    company.name = companyName(await body(c))
    return ok(c, companyRecord(company))
  })

  api.get('/companies/:id/logo', signedIn, (c) => {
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
  api.get('/settings/branding', auth(ctx), (c) => {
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
    api.get(path, auth(ctx), (c) => {
      const blob = companyAccess(c).company[field]
      if (!blob) throw notFound('No logo is set.')
      return imageReply(c, blob)
    })
    api.put(path, auth(ctx), async (c) => {
      const company = owner(c)
      company[field] = await uploadedImage(c, LOGO_TYPES, LOGO_MAX, 'That file is over 512 KB. Choose a smaller logo.')
      company[stamp] = ctx.clock.iso()
      return ok(c, companyRecord(company))
    })
    api.delete(path, auth(ctx), (c) => {
      const company = owner(c)
      company[field] = null
      company[stamp] = ctx.clock.iso()
      return ok(c, companyRecord(company))
    })
  }
}
