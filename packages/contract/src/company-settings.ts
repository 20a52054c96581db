// Company branding, the company's Gitea organisation, the personal Gitea sign-in and the instance settings.

/** Reply of `GET /settings/branding`. `accent_color` is a lower-case "#rrggbb" or empty for the default. */
export interface Branding {
  has_logo: boolean
  logo_updated_at: string | null
  has_cover_logo: boolean
  cover_logo_updated_at: string | null
  accent_color: string
}

/** Body of `PATCH /settings/branding`. */
export interface BrandingBody {
  accent_color: string
}

/** Reply of `GET` and `PUT /companies/{id}/gitea`. The bot token itself is never sent back. */
export interface CompanyGitea {
  repo_org: string
  allowed_owners: string[]
  bot_token_set: boolean
  /** The token's last characters. */
  bot_token_hint: string
}

/** Body of `PUT /companies/{id}/gitea`. Without `bot_token` the stored one stays; an empty text removes it. */
export interface CompanyGiteaBody {
  repo_org: string
  allowed_owners: string[]
  bot_token?: string
}

/** Reply of `POST /me/gitea/connect`. */
export interface GiteaConnectReply {
  authorize_url: string
}

/** Body of `POST /me/gitea/callback`. */
export interface GiteaCallbackBody {
  code: string
  state: string
}

/** The `gitea` part of `GET /admin/instance`. */
export interface InstanceGitea {
  configured: boolean
  server_version: string
  url: string
  allow_insecure_http: boolean
  oauth_client_id: string
  service_token_set: boolean
  service_token_hint: string
  oauth_client_secret_set: boolean
  oauth_redirect_url: string
  webhook_url: string
  webhook_secret_set: boolean
}

/** Reply of `GET /admin/instance`. */
export interface AdminInstance {
  allow_org_creation: boolean
  gitea: InstanceGitea
}

/** Body of `PATCH /admin/instance`. */
export interface AdminInstanceBody {
  allow_org_creation: boolean
}

/** Body of `PUT /admin/gitea`; the secrets only when the admin typed them. */
export interface AdminGiteaBody {
  url: string
  allow_insecure_http: boolean
  oauth_client_id: string
  service_token?: string
  oauth_client_secret?: string
}

/** Reply of `POST /admin/gitea/webhook-secret`: shown once. */
export interface WebhookSecretReply {
  secret: string
}

/** Error codes of the company and instance settings and of the Gitea sign-in. */
export type CompanySettingsErrorCode =
  | 'gitea_linked'
  | 'gitea_oauth_rejected'
  | 'oauth_state_invalid'
  | 'gitea_url_invalid'
  | 'gitea_insecure_url'
  | 'gitea_unreachable'
  | 'gitea_token_rejected'
  | 'encryption_key_missing'
  | 'gitea_secrets_required'
  | 'site_admin_required'
