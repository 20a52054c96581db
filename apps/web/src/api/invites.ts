import { $api } from './client'
import type {
  AcceptInviteBody,
  AcceptInviteResult,
  CompleteResetBody,
  Envelope,
  InviteLookup,
  ResetLookup,
} from '@quillbank/contract'

// The pages reached from e-mailed links: accepting an invite and choosing a new password.
export const invitesApi = {
  lookup: (token: string) => $api<Envelope<InviteLookup>>('/invites/accept/lookup', { method: 'POST', body: { token } }),
  accept: (body: AcceptInviteBody) => $api<Envelope<AcceptInviteResult>>('/invites/accept', { method: 'POST', body }),
  lookupReset: (token: string) => $api<Envelope<ResetLookup>>('/password-reset/lookup', { method: 'POST', body: { token } }),
  completeReset: (body: CompleteResetBody) => $api<Envelope<unknown>>('/password-reset', { method: 'POST', body }),
}
