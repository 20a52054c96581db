// Server calls of the personal Gitea connection.
import { $api } from '@/api/client'
import type { Envelope, GiteaCallbackBody, GiteaConnection, GiteaConnectReply } from '@quillbank/contract'

export const giteaConnectionApi = {
  getMyGitea: () => $api<Envelope<GiteaConnection>>('/me/gitea'),
  /** Inside the desktop app the server builds a state that sends the browser back to the app. */
  connectGitea: (desktop: boolean) =>
    $api<Envelope<GiteaConnectReply>>('/me/gitea/connect', { method: 'POST', query: { client: desktop ? 'desktop' : undefined } }),
  completeGiteaCallback: (body: GiteaCallbackBody) => $api<Envelope<GiteaConnection>>('/me/gitea/callback', { method: 'POST', body }),
  disconnectGitea: () => $api<Envelope<unknown>>('/me/gitea', { method: 'DELETE' }),
}
