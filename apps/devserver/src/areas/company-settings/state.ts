// What this area keeps: the instance's Gitea server, each company's Gitea settings, and the sign-ins under way.
import { randomBytes } from 'node:crypto'

export interface InstanceGiteaRec {
  url: string
  allow_insecure_http: boolean
  oauth_client_id: string
  /** Secrets are kept for the fake Gitea to compare against; they never leave the server or reach the log. */
  service_token: string
  oauth_client_secret: string
  webhook_secret: string
  server_version: string
}

export interface CompanyGiteaRec {
  repo_org: string
  allowed_owners: string[]
  /** Only the last characters: the devserver has no use for the token itself. */
  bot_token_hint: string
  bot_token_set: boolean
}

/** A sign-in under way: the state handed to Gitea, and the code Gitea gave back for it. */
export interface OAuthAttempt {
  state: string
  user_id: string
  desktop: boolean
  expires_at: number
  code: string | null
  /** The Gitea account the fake sign-in chose. */
  login: string
}

export interface CompanySettingsState {
  instance_gitea: InstanceGiteaRec
  /** Keyed by company id. */
  company_gitea: Record<string, CompanyGiteaRec>
  gitea_oauth: OAuthAttempt[]
}

export const emptyInstanceGitea = (): InstanceGiteaRec => ({
  url: '',
  allow_insecure_http: false,
  oauth_client_id: '',
  service_token: '',
  oauth_client_secret: '',
  webhook_secret: '',
  server_version: '',
})

export const emptyCompanyGitea = (): CompanyGiteaRec => ({
  repo_org: '',
  allowed_owners: [],
  bot_token_hint: '',
  bot_token_set: false,
})

export const companySettingsState = (): CompanySettingsState => ({
  instance_gitea: emptyInstanceGitea(),
  company_gitea: {},
  gitea_oauth: [],
})

export const OAUTH_TTL_MS = 10 * 60_000
export const GITEA_TOKEN_TTL_MS = 30 * 86_400_000

/** Starts a sign-in; a desktop one is marked in its state so that a browser hands it back to the app. */
export function startAttempt(
  s: CompanySettingsState,
  userId: string,
  desktop: boolean,
  now: number,
  login: string,
): OAuthAttempt {
  const state = `${desktop ? 'desktop.' : ''}${randomBytes(18).toString('base64url')}`
  const a: OAuthAttempt = { state, user_id: userId, desktop, expires_at: now + OAUTH_TTL_MS, code: null, login }
  s.gitea_oauth = [...s.gitea_oauth.filter((x) => x.expires_at > now), a]
  return a
}

/** A live attempt for this state, or undefined. */
export function findAttempt(s: CompanySettingsState, state: string, now: number): OAuthAttempt | undefined {
  return s.gitea_oauth.find((a) => a.state === state && a.expires_at > now)
}

export function endAttempt(s: CompanySettingsState, state: string): void {
  s.gitea_oauth = s.gitea_oauth.filter((a) => a.state !== state)
}

/** The last characters of a secret, as it may be shown. */
export function hintOf(secret: string): string {
  return secret.length <= 8 ? secret.slice(-2) : secret.slice(-4)
}
