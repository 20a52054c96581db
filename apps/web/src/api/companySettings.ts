// Server calls of the company settings and the instance page.
import { $api } from './client'
import type {
  AdminGiteaBody,
  AdminInstance,
  Branding,
  Company,
  CompanyGitea,
  CompanyGiteaBody,
  Envelope,
  WebhookSecretReply,
} from '@quillbank/contract'

const LOGO_PATHS = { logo: '/settings/branding/logo', cover: '/settings/branding/cover-logo' } as const
const companyPath = (id: string) => `/companies/${encodeURIComponent(id)}`

function upload(path: string, file: Blob, name: string) {
  const form = new FormData()
  form.append('file', file, name)
  return $api<Envelope<Company>>(path, { method: 'PUT', body: form })
}

export const companySettingsApi = {
  getBranding: (signal?: AbortSignal) => $api<Envelope<Branding>>('/settings/branding', { signal }),
  updateBranding: (accent_color: string) =>
    $api<Envelope<Branding>>('/settings/branding', { method: 'PATCH', body: { accent_color } }),
  getBrandingLogo: (signal?: AbortSignal) => $api<Blob>(LOGO_PATHS.logo, { responseType: 'blob', signal }),
  uploadBrandingLogo: (file: Blob, name = 'logo') => upload(LOGO_PATHS.logo, file, name),
  deleteBrandingLogo: () => $api<Envelope<Company>>(LOGO_PATHS.logo, { method: 'DELETE' }),
  getBrandingCoverLogo: (signal?: AbortSignal) => $api<Blob>(LOGO_PATHS.cover, { responseType: 'blob', signal }),
  uploadBrandingCoverLogo: (file: Blob, name = 'cover-logo') => upload(LOGO_PATHS.cover, file, name),
  deleteBrandingCoverLogo: () => $api<Envelope<Company>>(LOGO_PATHS.cover, { method: 'DELETE' }),

  getCompanyGitea: (id: string, signal?: AbortSignal) => $api<Envelope<CompanyGitea>>(`${companyPath(id)}/gitea`, { signal }),
  putCompanyGitea: (id: string, body: CompanyGiteaBody) =>
    $api<Envelope<CompanyGitea>>(`${companyPath(id)}/gitea`, { method: 'PUT', body }),

  getAdminInstance: (signal?: AbortSignal) => $api<Envelope<AdminInstance>>('/admin/instance', { signal }),
  patchAdminInstance: (allow_org_creation: boolean) =>
    $api<Envelope<AdminInstance>>('/admin/instance', { method: 'PATCH', body: { allow_org_creation } }),
  putAdminGitea: (body: AdminGiteaBody) => $api<Envelope<AdminInstance>>('/admin/gitea', { method: 'PUT', body }),
  deleteAdminGitea: () => $api<Envelope<AdminInstance>>('/admin/gitea', { method: 'DELETE' }),
  rotateGiteaWebhookSecret: () => $api<Envelope<WebhookSecretReply>>('/admin/gitea/webhook-secret', { method: 'POST' }),
}
