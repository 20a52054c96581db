import { DEMO_USERS, MS, type Demo } from '../../demo.ts'
import { circlePng } from '../../lib/images.ts'
import { seedHash } from '../../lib/passwords.ts'
import { newUser, type UsersState } from './state.ts'

/** Gitea user ids of the demo accounts linked to Gitea. */
const GITEA_IDS: Record<string, number> = { olivia: 101, paula: 102, dmitri: 103, priya: 104, quinn: 105, tara: 107 }

export function seed({ iso, ids, password }: Demo): Partial<UsersState> {
  const users = DEMO_USERS.map((d, i) =>
    newUser({
      id: ids.user(d.username),
      username: d.username,
      full_name: d.full_name,
      email: d.email,
      password_hash: seedHash(d.username, password),
      created_at: iso((400 - i * 20) * MS.DAY),
      must_change_password: d.username === 'tara' || d.username === 'elliot',
      temp_password_expires_at: d.username === 'tara' ? iso(-7 * MS.DAY) : d.username === 'elliot' ? iso(2 * MS.DAY) : null,
      gitea_login: GITEA_IDS[d.username] ? d.username : '',
      gitea_user_id: GITEA_IDS[d.username] ?? null,
      is_site_admin: d.username === 'admin',
    }),
  )
  const paula = users.find((u) => u.username === 'paula')!
  paula.avatar = { type: 'image/png', data: circlePng(96, [139, 92, 246]).toString('base64') }
  paula.avatar_version = 3
  users.find((u) => u.username === 'rory')!.pending_email = 'rory.byrne@brightforge.example'
  return { users }
}
