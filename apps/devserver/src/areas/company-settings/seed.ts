// Demo data of this area: a configured Gitea server and the demo company's organisation and bot token.
import { GITEA_BASE, type Demo } from '../../demo.ts'
import type { CompanySettingsState } from './state.ts'

export function seed({ ids }: Demo): Partial<CompanySettingsState> {
  return {
    instance_gitea: {
      url: GITEA_BASE,
      allow_insecure_http: false,
      oauth_client_id: 'quillbank-demo',
      service_token: 'demo-service-token-51c2',
      oauth_client_secret: 'demo-oauth-client-secret',
      webhook_secret: '',
      server_version: '1.22.3',
    },
    company_gitea: {
      [ids.brightforge]: {
        repo_org: 'brightforge',
        allowed_owners: ['acme', 'greenleaf'],
        bot_token_set: true,
        bot_token_hint: 'f3a9',
      },
    },
  }
}
