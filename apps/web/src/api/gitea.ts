import { $api } from './client'
import type { Envelope, GiteaCallbackBody, GiteaConnection, GiteaConnectReply, GiteaStatus } from '@quillbank/contract'

export const giteaApi = {
  connection: () => $api<Envelope<GiteaConnection>>('/me/gitea'),
  status: (signal?: AbortSignal) => $api<Envelope<GiteaStatus>>('/gitea/status', { signal }),
  /** Inside the desktop app the server builds a state that sends the browser back to the app. */
  connect: (desktop: boolean) =>
    $api<Envelope<GiteaConnectReply>>('/me/gitea/connect', {
      method: 'POST',
      query: { client: desktop ? 'desktop' : undefined },
    }),
  completeCallback: (body: GiteaCallbackBody) => $api<Envelope<GiteaConnection>>('/me/gitea/callback', { method: 'POST', body }),
  disconnect: () => $api<Envelope<GiteaConnection>>('/me/gitea', { method: 'DELETE' }),
}
