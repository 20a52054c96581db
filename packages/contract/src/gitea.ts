/** Reply of `GET /me/gitea`: the signed-in user's own Gitea connection. */
export interface GiteaConnection {
  connected: boolean
  login: string
  expires_at: string | null
  reconnect_required: boolean
}

/** Reply of `GET /gitea/status`. */
export interface GiteaStatus {
  configured: boolean
  repo_org: string
}
