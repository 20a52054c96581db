// The calls behind each of the two logos, so both are handled by one piece of code.
import { api } from '@/api'
import type { LogoKind } from './branding'

export interface LogoCalls {
  get: (signal?: AbortSignal) => Promise<Blob>
  upload: (file: Blob, name: string) => Promise<unknown>
  remove: () => Promise<unknown>
}

export const LOGO_CALLS: Record<LogoKind, LogoCalls> = {
  logo: {
    get: (s) => api.companySettings.getBrandingLogo(s),
    upload: (f, n) => api.companySettings.uploadBrandingLogo(f, n),
    remove: () => api.companySettings.deleteBrandingLogo(),
  },
  cover: {
    get: (s) => api.companySettings.getBrandingCoverLogo(s),
    upload: (f, n) => api.companySettings.uploadBrandingCoverLogo(f, n),
    remove: () => api.companySettings.deleteBrandingCoverLogo(),
  },
}
