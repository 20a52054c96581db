// Cache keys of the company settings and the instance page.
export const companyKeys = {
  branding: () => 'settings-branding',
  gitea: (companyId: string) => `company-gitea-${companyId}`,
  instance: () => 'settings-instance',
}
