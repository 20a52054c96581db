import { sid } from './lib/ids.ts'

// The demo's facts that people and tests rely on: its sign-ins, companies and link tokens, and the ids
// by which each area's seed names the records of the others.

/** The demo sign-in password. A setting (`--demo-password` or QB_DEMO_PASSWORD); this is its default. */
export const DEFAULT_DEMO_PASSWORD = 'Demo-pass1'

export interface DemoUser {
  username: string
  full_name: string
  email: string
  /** Roles by company name. */
  roles: Record<string, string>
  note: string
}

export const DEMO_COMPANY = 'Brightforge Digital'
export const SECOND_COMPANY = 'Harbor Labs'

/** Every seeded account; all sign in with the demo password. */
export const DEMO_USERS: DemoUser[] = [
  {
    username: 'olivia',
    full_name: 'Olivia Hart',
    email: 'olivia@brightforge.example',
    roles: { [DEMO_COMPANY]: 'Owner', [SECOND_COMPANY]: 'Project manager' },
    note: '12 unread notifications; two companies',
  },
  {
    username: 'paula',
    full_name: 'Paula Mendes',
    email: 'paula@brightforge.example',
    roles: { [DEMO_COMPANY]: 'Project manager' },
    note: 'sees every client except owner-only ones',
  },
  {
    username: 'dmitri',
    full_name: 'Dmitri Novak',
    email: 'dmitri@brightforge.example',
    roles: { [DEMO_COMPANY]: 'Developer' },
    note: 'has a pending invite to Harbor Labs',
  },
  {
    username: 'priya',
    full_name: 'Priya Raman',
    email: 'priya@brightforge.example',
    roles: { [DEMO_COMPANY]: 'Developer' },
    note: 'Gitea connection needs reconnecting',
  },
  {
    username: 'quinn',
    full_name: 'Quinn Alvarez',
    email: 'quinn@brightforge.example',
    roles: { [DEMO_COMPANY]: 'QA' },
    note: '',
  },
  {
    username: 'rory',
    full_name: 'Rory Byrne',
    email: 'rory@brightforge.example',
    roles: { [DEMO_COMPANY]: 'Read only' },
    note: 'sees one client only; no Gitea',
  },
  {
    username: 'tara',
    full_name: 'Tara Quinlan',
    email: 'tara@brightforge.example',
    roles: { [DEMO_COMPANY]: 'Developer' },
    note: 'temporary password: must change it',
  },
  {
    username: 'elliot',
    full_name: 'Elliot Park',
    email: 'elliot@brightforge.example',
    roles: { [DEMO_COMPANY]: 'QA' },
    note: 'temporary password expired',
  },
  {
    username: 'sofia',
    full_name: 'Sofia Lindqvist',
    email: 'sofia@brightforge.example',
    roles: { [DEMO_COMPANY]: 'Account manager' },
    note: 'may add and edit clients, nothing else',
  },
  {
    username: 'admin',
    full_name: 'Sam Adler',
    email: 'admin@harborlabs.example',
    roles: { [SECOND_COMPANY]: 'Owner' },
    note: 'site administrator',
  },
]

/** Link tokens of the seed, as they would arrive in e-mails. */
export const DEMO_TOKENS = {
  invite: {
    valid: 'inv_demo_valid_noah_7Yq2',
    used: 'inv_demo_used_mara_3Kd8',
    expired: 'inv_demo_expired_liam_9Pw4',
    revoked: 'inv_demo_revoked_zoe_2Hn6',
    /** For dmitri's existing account, to Harbor Labs. */
    existing: 'inv_demo_existing_dmitri_5Tc1',
  },
  reset: {
    valid: 'rst_demo_valid_quinn_8Lm3',
    used: 'rst_demo_used_rory_4Vb7',
    expired: 'rst_demo_expired_priya_6Gx2',
  },
  verify: {
    valid: { id: 1, code: 'vfy_demo_valid_rory_1Ab9' },
    used: { id: 2, code: 'vfy_demo_used_paula_7Cd3' },
    expired: { id: 3, code: 'vfy_demo_expired_quinn_5Ef1' },
  },
}

export const GITEA_BASE = 'https://git.brightforge.example'

const MIN = 60_000
const HOUR = 60 * MIN
const DAY = 24 * HOUR

/** Stable ids of the demo's records, so one area's seed can point at another's. */
export const demoIds = {
  brightforge: sid('company:brightforge'),
  harbor: sid('company:harbor'),
  user: (username: string) => sid(`user:${username}`),
  client: (key: string) => sid(`client:${key}`),
  project: (key: string) => sid(`project:${key}`),
  /** A standard role (owner, pm, dev, qa, read) of a company. */
  role: (companyId: string, key: string) => sid(`${companyId}:role:${key}`),
}

/** What every area's seed is given: the time the demo is built at, and the demo password. */
export interface Demo {
  now: number
  password: string
  /** The time `agoMs` before now (negative: after). */
  iso: (agoMs: number) => string
  ids: typeof demoIds
}

export const MS = { MIN, HOUR, DAY }

export function demoAt(now: number, password: string = DEFAULT_DEMO_PASSWORD): Demo {
  return { now, password, iso: (agoMs) => new Date(now - agoMs).toISOString(), ids: demoIds }
}

/** The demo sign-ins as lines for people (`make run`, `--print-demo-users`). */
export function demoUserLines(password: string): string[] {
  const w = Math.max(...DEMO_USERS.map((u) => u.username.length))
  return [
    `Demo sign-ins (password for all: ${password}):`,
    ...DEMO_USERS.map((u) => {
      const roles = Object.entries(u.roles)
        .map(([co, r]) => `${r} at ${co}`)
        .join(', ')
      return `  ${u.username.padEnd(w)}  ${u.full_name} — ${roles}${u.note ? ` (${u.note})` : ''}`
    }),
  ]
}

/** The seeded links that work, as the e-mails would carry them: web-client paths. Each works once. */
export const DEMO_LINKS: { label: string; path: string }[] = [
  { label: 'Invitation (new account, Noah Fischer)', path: `/invite#${DEMO_TOKENS.invite.valid}` },
  { label: 'Invitation (dmitri, to Harbor Labs)', path: `/invite#${DEMO_TOKENS.invite.existing}` },
  { label: 'Password reset (quinn)', path: `/reset-password#${DEMO_TOKENS.reset.valid}` },
  {
    label: 'E-mail verification (rory)',
    path: `/verify_email?id=${DEMO_TOKENS.verify.valid.id}&code=${encodeURIComponent(DEMO_TOKENS.verify.valid.code)}`,
  },
]

/** The demo links for people, on the server at `base`. */
export function demoLinkLines(base: string): string[] {
  const w = Math.max(...DEMO_LINKS.map((l) => l.label.length))
  return [
    'Demo links (each works once, the reset within a day; a fresh demo brings them back):',
    ...DEMO_LINKS.map((l) => `  ${l.label.padEnd(w)}  ${base}${l.path}`),
    `  ${'Mail the server sent'.padEnd(w)}  ${base}/__dev/mail`,
  ]
}
