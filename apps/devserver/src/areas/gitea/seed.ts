import { MS, type Demo } from '../../demo.ts'
import type { GiteaState } from './state.ts'

export function seed({ iso, ids }: Demo): Partial<GiteaState> {
  const { DAY } = MS
  const { user: uid } = ids
  const g = (
    login: string,
    extra: Partial<{ expires_at: string | null; reconnect_required: boolean; connected: boolean }> = {},
  ) => ({
    connected: true,
    login,
    expires_at: iso(-30 * DAY),
    reconnect_required: false,
    ...extra,
  })
  const gitea = {
    [uid('olivia')]: g('olivia'),
    [uid('paula')]: g('paula'),
    [uid('dmitri')]: g('dmitri'),
    [uid('priya')]: g('priya', { expires_at: iso(DAY), reconnect_required: true }),
    [uid('quinn')]: g('quinn'),
    [uid('tara')]: g('tara', { connected: false, expires_at: null }),
  }
  return { gitea }
}
