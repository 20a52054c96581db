// The instance Gitea form's decisions: address changes, required secrets, the body and the failure texts.
import type { AdminGiteaBody, InstanceGitea } from '@quillbank/contract'

export const EXAMPLE_GITEA_URL = 'https://git.example.com'

export const ADDRESS_CHANGE_WARNING =
  "Changing the Gitea address disconnects every member's Gitea account and clears company bot tokens. Members reconnect from Settings > Gitea."
export const REENTER_HINT = 'Enter it again for the new address'
export const KEEP_TOKEN_HINT = 'Leave empty to keep the current token.'
export const KEEP_SECRET_HINT = 'Leave empty to keep the current secret.'

export interface InstanceGiteaDraft {
  url: string
  allowInsecureHttp: boolean
  serviceToken: string
  oauthClientId: string
  oauthClientSecret: string
}

export function instanceDraft(g: InstanceGitea): InstanceGiteaDraft {
  return {
    url: g.url,
    allowInsecureHttp: g.allow_insecure_http,
    serviceToken: '',
    oauthClientId: g.oauth_client_id,
    oauthClientSecret: '',
  }
}

/** The origin of an address, or the trimmed text itself when it does not parse, so that any edit counts. */
function originOf(text: string): string {
  try {
    return new URL(text).origin.toLowerCase()
  } catch {
    return text.trim().toLowerCase()
  }
}

/** Both addresses are given and point at another server (scheme, host or port); a new path alone is not a move. */
export function addressMoves(stored: string, typed: string): boolean {
  const a = stored.trim()
  const b = typed.trim()
  return a !== '' && b !== '' && originOf(a) !== originOf(b)
}

export interface SecretRules {
  moves: boolean
  tokenRequired: boolean
  secretRequired: boolean
  tokenHint: string
  secretHint: string
}

export function secretRules(stored: InstanceGitea, typedUrl: string): SecretRules {
  const moves = addressMoves(stored.url, typedUrl)
  const tokenRequired = moves && stored.service_token_set
  const secretRequired = moves && stored.oauth_client_secret_set
  return {
    moves,
    tokenRequired,
    secretRequired,
    tokenHint: tokenRequired ? REENTER_HINT : KEEP_TOKEN_HINT,
    secretHint: secretRequired ? REENTER_HINT : KEEP_SECRET_HINT,
  }
}

/** The body of "Save connection": the secrets only when something was typed. */
export function adminGiteaBody(d: InstanceGiteaDraft): AdminGiteaBody {
  const body: AdminGiteaBody = {
    url: d.url.trim(),
    allow_insecure_http: d.allowInsecureHttp,
    oauth_client_id: d.oauthClientId.trim(),
  }
  if (d.serviceToken.trim() !== '') body.service_token = d.serviceToken.trim()
  if (d.oauthClientSecret.trim() !== '') body.oauth_client_secret = d.oauthClientSecret.trim()
  return body
}

/** The hint of a stored service token after the four dots of the placeholder. */
export function tokenPlaceholder(g: Pick<InstanceGitea, 'service_token_set' | 'service_token_hint'>): string {
  if (!g.service_token_set) return ''
  return `••••${g.service_token_hint.replace(/^[.…•·\s]+/u, '')}`
}

const INSTANCE_TEXTS: Record<string, string> = {
  gitea_url_invalid: `Enter the full address of your Gitea server, like ${EXAMPLE_GITEA_URL}.`,
  gitea_insecure_url: 'This address uses plain HTTP. Switch to https, or turn on "Allow plain HTTP".',
  gitea_unreachable: 'The server could not reach Gitea at this address. Check the URL and that Gitea is running.',
  gitea_token_rejected: 'Gitea rejected the service token. Create a new token and paste it here.',
  encryption_key_missing: 'The server has no TOKEN_ENC_KEY, so it cannot store secrets. Set it and restart the API.',
  gitea_secrets_required: 'Enter the service token and OAuth client secret again when you change the Gitea address.',
  site_admin_required: 'Only the site admin can change these settings.',
}

/** A failed instance change in words: the known codes have their own text, the rest keep the server's. */
export function instanceErrorText(code: string | undefined, fallback: string): string {
  return code !== undefined && Object.hasOwn(INSTANCE_TEXTS, code) ? INSTANCE_TEXTS[code]! : fallback
}
