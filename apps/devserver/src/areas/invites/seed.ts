import { DEMO_TOKENS, MS, type Demo } from '../../demo.ts'
import { digest, sid } from '../../lib/ids.ts'
import type { InviteRec, InvitesState } from './state.ts'

export function seed({ iso, ids }: Demo): Partial<InvitesState> {
  const { HOUR, DAY } = MS
  const { brightforge: bf, harbor: hl, user: uid, client: cid, role } = ids
  const invite = (key: string, token: string, company: string, extra: Partial<InviteRec>): InviteRec => ({
    id: sid(`invite:${key}`),
    token_hash: digest(token),
    company_id: company,
    email: `${key}@example.com`,
    full_name: '',
    username: key,
    role_ids: [role(company, 'dev')],
    client_ids: [],
    project_ids: [],
    gitea_login: '',
    created_by_id: uid('olivia'),
    created_at: iso(DAY),
    expires_at: iso(-6 * DAY),
    accepted_at: null,
    revoked_at: null,
    ...extra,
  })
  const invites = [
    invite('noah', DEMO_TOKENS.invite.valid, bf, {
      email: 'noah.fischer@example.com',
      full_name: 'Noah Fischer',
      username: 'noah',
      client_ids: [cid('acme')],
    }),
    invite('mara', DEMO_TOKENS.invite.used, bf, {
      full_name: 'Mara Lind',
      created_at: iso(10 * DAY),
      expires_at: iso(3 * DAY),
      accepted_at: iso(9 * DAY),
    }),
    invite('liam', DEMO_TOKENS.invite.expired, bf, {
      full_name: 'Liam Walsh',
      role_ids: [role(bf, 'qa')],
      created_at: iso(15 * DAY),
      expires_at: iso(8 * DAY),
    }),
    invite('zoe', DEMO_TOKENS.invite.revoked, bf, { full_name: 'Zoe Carter', revoked_at: iso(2 * HOUR) }),
    invite('dmitri-harbor', DEMO_TOKENS.invite.existing, hl, {
      email: 'dmitri@brightforge.example',
      full_name: 'Dmitri Novak',
      username: 'dmitri',
      created_by_id: uid('admin'),
    }),
  ]
  return { invites }
}
