import { DEMO_TOKENS, MS, type Demo } from '../../demo.ts'
import { digest, sid } from '../../lib/ids.ts'
import type { AuthState, ResetRec, VerificationRec } from './state.ts'

export function seed({ iso, ids }: Demo): Partial<AuthState> {
  const { HOUR, DAY } = MS
  const { user: uid } = ids
  const reset = (key: string, token: string, username: string, extra: Partial<ResetRec>): ResetRec => ({
    id: sid(`reset:${key}`),
    token_hash: digest(token),
    user_id: uid(username),
    created_at: iso(HOUR),
    expires_at: iso(-23 * HOUR),
    used_at: null,
    ...extra,
  })
  const resets = [
    reset('valid', DEMO_TOKENS.reset.valid, 'quinn', {}),
    reset('used', DEMO_TOKENS.reset.used, 'rory', {
      created_at: iso(3 * DAY),
      expires_at: iso(2 * DAY),
      used_at: iso(3 * DAY - HOUR),
    }),
    reset('expired', DEMO_TOKENS.reset.expired, 'priya', { created_at: iso(5 * DAY), expires_at: iso(4 * DAY) }),
  ]
  const ver = (
    t: { id: number; code: string },
    username: string,
    email: string,
    extra: Partial<VerificationRec>,
  ): VerificationRec => ({
    id: t.id,
    code_hash: digest(t.code),
    user_id: uid(username),
    email,
    expires_at: iso(-2 * DAY),
    used_at: null,
    ...extra,
  })
  const verifications = [
    ver(DEMO_TOKENS.verify.valid, 'rory', 'rory.byrne@brightforge.example', {}),
    ver(DEMO_TOKENS.verify.used, 'paula', 'paula@brightforge.example', { used_at: iso(30 * DAY) }),
    ver(DEMO_TOKENS.verify.expired, 'quinn', 'quinn.alvarez@brightforge.example', { expires_at: iso(DAY) }),
  ]

  return { resets, verifications }
}
