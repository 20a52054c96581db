// Demo data of this area: a configured Gitea server and the demo company's organisation and bot token.
import type { CompanySettingsState } from './state.ts'
import { emptyInstanceGitea } from './state.ts'

export function demoCompanySettings(giteaUrl: string, companyIds: { main: string; second: string }): CompanySettingsState {
  return {
    instance_gitea: {
      url: giteaUrl,
      allow_insecure_http: false,
      oauth_client_id: 'quillbank-demo',
      service_token: 'demo-service-token-51c2',
      oauth_client_secret: 'demo-oauth-client-secret',
      webhook_secret: '',
      server_version: '1.22.3',
    },
    company_gitea: {
      [companyIds.main]: { repo_org: 'brightforge', allowed_owners: ['acme', 'greenleaf'], bot_token_set: true, bot_token_hint: 'f3a9' },
      [companyIds.second]: { repo_org: '', allowed_owners: [], bot_token_set: false, bot_token_hint: '' },
    },
  }
}

export function emptyCompanySettings(): CompanySettingsState {
  return { instance_gitea: emptyInstanceGitea(), company_gitea: {} }
}
