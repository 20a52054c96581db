import type { NotificationSource, Permission, ProjectRole } from '@quillbank/contract'
import { ALL_PERMISSIONS } from './access.ts'
import { digest, sid } from './lib/ids.ts'
import { circlePng } from './lib/images.ts'
import { seedHash } from './lib/passwords.ts'
import type {
  ClientRec,
  IncidentRec,
  InviteRec,
  MembershipRec,
  NotificationRec,
  ProjectRec,
  ResetRec,
  RoleRec,
  State,
  UserRec,
  VerificationRec,
} from './store.ts'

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
  { username: 'olivia', full_name: 'Olivia Hart', email: 'olivia@brightforge.example', roles: { [DEMO_COMPANY]: 'Owner', [SECOND_COMPANY]: 'Project manager' }, note: '12 unread notifications; two companies' },
  { username: 'paula', full_name: 'Paula Mendes', email: 'paula@brightforge.example', roles: { [DEMO_COMPANY]: 'Project manager' }, note: 'sees every client except owner-only ones' },
  { username: 'dmitri', full_name: 'Dmitri Novak', email: 'dmitri@brightforge.example', roles: { [DEMO_COMPANY]: 'Developer' }, note: 'has a pending invite to Harbor Labs' },
  { username: 'priya', full_name: 'Priya Raman', email: 'priya@brightforge.example', roles: { [DEMO_COMPANY]: 'Developer' }, note: 'Gitea connection needs reconnecting' },
  { username: 'quinn', full_name: 'Quinn Alvarez', email: 'quinn@brightforge.example', roles: { [DEMO_COMPANY]: 'QA' }, note: '' },
  { username: 'rory', full_name: 'Rory Byrne', email: 'rory@brightforge.example', roles: { [DEMO_COMPANY]: 'Read only' }, note: 'sees one client only; no Gitea' },
  { username: 'tara', full_name: 'Tara Quinlan', email: 'tara@brightforge.example', roles: { [DEMO_COMPANY]: 'Developer' }, note: 'temporary password: must change it' },
  { username: 'elliot', full_name: 'Elliot Park', email: 'elliot@brightforge.example', roles: { [DEMO_COMPANY]: 'QA' }, note: 'temporary password expired' },
  { username: 'admin', full_name: 'Sam Adler', email: 'admin@harborlabs.example', roles: { [SECOND_COMPANY]: 'Owner' }, note: 'site administrator' },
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

const ROLE_DEFS: { key: string; name: string; color: string; permissions: Permission[]; system?: boolean }[] = [
  { key: 'owner', name: 'Owner', color: '#f59e0b', permissions: ALL_PERMISSIONS, system: true },
  {
    key: 'pm',
    name: 'Project manager',
    color: '#8b5cf6',
    permissions: ['projects.read', 'projects.write', 'projects.issues', 'clients.read', 'clients.write', 'proposals.read', 'proposals.write', 'users.manage', 'incidents.read', 'incidents.ack', 'monitors.read', 'servers.read', 'scope.all'],
  },
  {
    key: 'dev',
    name: 'Developer',
    color: '#3b82f6',
    permissions: ['projects.read', 'projects.write', 'projects.issues', 'projects.ci', 'clients.read', 'incidents.read', 'incidents.ack', 'monitors.read', 'monitors.write', 'servers.read', 'servers.manage', 'maintenance.manage'],
  },
  { key: 'qa', name: 'QA', color: '#10b981', permissions: ['projects.read', 'projects.issues', 'clients.read', 'incidents.read', 'monitors.read'] },
  { key: 'read', name: 'Read only', color: '#a1a1aa', permissions: ['projects.read', 'clients.read', 'incidents.read', 'monitors.read'] },
]

/** The standard roles of a new company. */
export function companyRoles(companyId: string, idOf: (key: string) => string = (k) => sid(`${companyId}:role:${k}`)): RoleRec[] {
  return ROLE_DEFS.map((d, i) => ({
    id: idOf(d.key),
    company_id: companyId,
    name: d.name,
    color: d.color,
    permissions: [...d.permissions],
    gitea_team_id: null,
    position: i,
    is_system: d.system === true,
  }))
}

export function emptyState(): State {
  return {
    version: 1,
    settings: { allow_org_creation: true, gitea_configured: false, push_enabled: false },
    users: [],
    companies: [],
    roles: [],
    memberships: [],
    clients: [],
    projects: [],
    favorites: [],
    incidents: [],
    notifications: [],
    notification_prefs: {},
    push_prefs: {},
    push_devices: [],
    invites: [],
    resets: [],
    verifications: [],
    refresh_tokens: [],
    access_tokens: [],
    gitea: {},
  }
}

const LOGO_SVG = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64"><rect width="64" height="64" rx="14" fill="#1e1b4b"/><path d="M18 46V18h16a9 9 0 0 1 0 18h-6l12 10" fill="none" stroke="#f59e0b" stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/></svg>`

export function demoState(now: number, demoPassword: string = DEFAULT_DEMO_PASSWORD): State {
  const iso = (agoMs: number) => new Date(now - agoMs).toISOString()
  const MIN = 60_000
  const HOUR = 60 * MIN
  const DAY = 24 * HOUR
  const s = emptyState()
  s.settings = { allow_org_creation: true, gitea_configured: true, push_enabled: true }

  const bf = sid('company:brightforge')
  const hl = sid('company:harbor')
  s.companies = [
    { id: bf, name: DEMO_COMPANY, created_at: iso(420 * DAY), logo: { type: 'image/svg+xml', data: Buffer.from(LOGO_SVG).toString('base64') }, logo_updated_at: iso(300 * DAY), cover_logo: null, cover_logo_updated_at: null, accent_color: '#b45309' },
    { id: hl, name: SECOND_COMPANY, created_at: iso(90 * DAY), logo: null, logo_updated_at: null, cover_logo: null, cover_logo_updated_at: null, accent_color: '' },
  ]
  s.roles = [...companyRoles(bf), ...companyRoles(hl)]
  const role = (company: string, key: string) => sid(`${company}:role:${key}`)

  const uid = (username: string) => sid(`user:${username}`)
  const gitea: Record<string, number> = { olivia: 101, paula: 102, dmitri: 103, priya: 104, quinn: 105, tara: 107 }
  s.users = DEMO_USERS.map((d, i): UserRec => ({
    id: uid(d.username),
    username: d.username,
    full_name: d.full_name,
    email: d.email,
    pending_email: null,
    password_hash: seedHash(d.username, demoPassword),
    created_at: iso((400 - i * 20) * DAY),
    avatar: null,
    avatar_version: 0,
    must_change_password: d.username === 'tara' || d.username === 'elliot',
    temp_password_expires_at: d.username === 'tara' ? iso(-7 * DAY) : d.username === 'elliot' ? iso(2 * DAY) : null,
    gitea_login: gitea[d.username] ? d.username : '',
    gitea_user_id: gitea[d.username] ?? null,
    is_site_admin: d.username === 'admin',
    disabled: false,
  }))
  const paula = s.users.find((u) => u.username === 'paula')!
  paula.avatar = { type: 'image/png', data: circlePng(96, [139, 92, 246]).toString('base64') }
  paula.avatar_version = 3
  const rory = s.users.find((u) => u.username === 'rory')!
  rory.pending_email = 'rory.byrne@brightforge.example'

  // Clients of Brightforge.
  const cid = (k: string) => sid(`client:${k}`)
  const client = (company: string, key: string, name: string, extra: Partial<ClientRec> = {}): ClientRec => ({
    id: cid(key),
    company_id: company,
    name,
    legal_name: extra.legal_name ?? `${name} Ltd`,
    tax_id: '',
    email: `hello@${key}.example`,
    phone: '',
    notes: '',
    status: 'active',
    account_owner_id: uid('olivia'),
    owner_only: false,
    is_internal: false,
    ...extra,
  })
  s.clients = [
    client(bf, 'bf-internal', DEMO_COMPANY, { is_internal: true, legal_name: 'Brightforge Digital Ltd', email: 'studio@brightforge.example' }),
    client(bf, 'acme', 'Acme Outdoor', { phone: '+44 20 7946 0101', notes: 'Retail and outdoor gear. Peak season October to December.' }),
    client(bf, 'greenleaf', 'Greenleaf Clinics', { account_owner_id: uid('paula') }),
    client(bf, 'nordic', 'Nordic Freight', { owner_only: true, notes: 'Under NDA: owner only.' }),
    client(bf, 'solstice', 'Solstice Hotels', { status: 'prospect', account_owner_id: uid('paula') }),
    client(hl, 'hl-internal', SECOND_COMPANY, { is_internal: true, account_owner_id: uid('admin'), email: 'hello@harborlabs.example' }),
    client(hl, 'tidewater', 'Tidewater Marine', { account_owner_id: uid('admin') }),
  ]

  const pid = (k: string) => sid(`project:${k}`)
  const repo = (project: string, fullName: string, run?: 'success' | 'failure' | 'running') => ({
    id: sid(`repo:${project}:${fullName}`),
    full_name: fullName,
    default_branch: 'main',
    html_url: `${GITEA_BASE}/${fullName}`,
    latest_run:
      run === undefined
        ? undefined
        : {
            id: sid(`run:${fullName}`),
            status: run === 'running' ? 'in_progress' : 'completed',
            conclusion: run === 'running' ? null : run,
            started_at: iso(run === 'running' ? 3 * MIN : 2 * HOUR),
            completed_at: run === 'running' ? undefined : iso(2 * HOUR - 6 * MIN),
          },
  })
  const project = (company: string, key: string, clientKey: string, name: string, extra: Partial<ProjectRec> = {}): ProjectRec => ({
    id: pid(key),
    company_id: company,
    client_id: cid(clientKey),
    name,
    notes: '',
    owner_only: false,
    methodology: 'scrum',
    repos: [],
    created_at: iso(200 * DAY),
    ...extra,
  })
  s.projects = [
    project(bf, 'acme-store', 'acme', 'Acme storefront', { notes: 'Headless shop and its API.\nRelease train every second Tuesday.', repos: [repo('acme-store', 'acme/storefront', 'failure'), repo('acme-store', 'acme/storefront-api', 'success')] }),
    project(bf, 'acme-app', 'acme', 'Acme mobile app', { methodology: 'kanban', repos: [repo('acme-app', 'acme/mobile-app', 'running')] }),
    project(bf, 'greenleaf-portal', 'greenleaf', 'Patient portal', { repos: [repo('greenleaf-portal', 'greenleaf/patient-portal', 'success')] }),
    project(bf, 'greenleaf-booking', 'greenleaf', 'Appointment booking', { methodology: 'kanban', repos: [] }),
    project(bf, 'nordic-tracking', 'nordic', 'Shipment tracking', { repos: [repo('nordic-tracking', 'nordic/tracking', 'success')] }),
    project(bf, 'bf-website', 'bf-internal', 'Studio website', { methodology: 'kanban', repos: [repo('bf-website', 'brightforge/website', 'success')] }),
    project(bf, 'bf-design', 'bf-internal', 'Design system', { repos: [repo('bf-design', 'brightforge/design-system')] }),
    project(bf, 'bf-ops', 'bf-internal', 'Ops tooling', { owner_only: true, methodology: 'kanban', repos: [repo('bf-ops', 'brightforge/ops')] }),
    project(hl, 'hl-website', 'hl-internal', 'Harbor website', { methodology: 'kanban', repos: [] }),
    project(hl, 'tidewater-booking', 'tidewater', 'Berth booking', { repos: [] }),
  ]
  for (const p of s.projects) if (p.repos[0]) p.default_board = { project_repo_id: p.repos[0].id, board_id: sid(`board:${p.id}`) }

  const rolesOn = (keys: string[], r: ProjectRole) => Object.fromEntries(keys.map((k) => [pid(k), r]))
  const member = (company: string, username: string, roleKey: string, extra: Partial<MembershipRec> = {}): MembershipRec => ({
    company_id: company,
    user_id: uid(username),
    role_ids: [role(company, roleKey)],
    client_ids: [],
    project_ids: [],
    project_roles: {},
    joined_at: iso(300 * DAY),
    ...extra,
  })
  s.memberships = [
    member(bf, 'olivia', 'owner'),
    member(bf, 'paula', 'pm', { project_roles: rolesOn(['acme-store', 'acme-app', 'greenleaf-portal', 'greenleaf-booking', 'bf-website', 'bf-design'], 'pm') }),
    member(bf, 'dmitri', 'dev', { client_ids: [cid('acme'), cid('bf-internal')], project_ids: [pid('greenleaf-portal')], project_roles: rolesOn(['acme-store', 'acme-app', 'bf-website', 'bf-design', 'greenleaf-portal'], 'dev') }),
    member(bf, 'priya', 'dev', { client_ids: [cid('greenleaf'), cid('bf-internal')], project_roles: rolesOn(['greenleaf-portal', 'greenleaf-booking', 'bf-design'], 'dev') }),
    member(bf, 'quinn', 'qa', { client_ids: [cid('acme'), cid('greenleaf')], project_roles: rolesOn(['acme-store', 'acme-app', 'greenleaf-portal'], 'qa') }),
    member(bf, 'rory', 'read', { client_ids: [cid('greenleaf')] }),
    member(bf, 'tara', 'dev', { client_ids: [cid('acme')], project_roles: rolesOn(['acme-store'], 'dev') }),
    member(bf, 'elliot', 'qa', { client_ids: [cid('acme')] }),
    member(hl, 'admin', 'owner', { joined_at: iso(90 * DAY) }),
    member(hl, 'olivia', 'pm', { joined_at: iso(60 * DAY) }),
  ]

  s.favorites = [
    { user_id: uid('olivia'), project_id: pid('acme-store') },
    { user_id: uid('olivia'), project_id: pid('bf-website') },
    { user_id: uid('dmitri'), project_id: pid('acme-store') },
    { user_id: uid('quinn'), project_id: pid('greenleaf-portal') },
  ]

  const inc = (key: string, extra: Partial<IncidentRec> & Pick<IncidentRec, 'kind' | 'cause' | 'client_id'>): IncidentRec => ({
    id: sid(`incident:${key}`),
    company_id: bf,
    started_at: iso(30 * MIN),
    resolved_at: null,
    acknowledged_at: null,
    acknowledged_by_id: null,
    in_maintenance: false,
    service: null,
    monitor: null,
    agent: null,
    project_id: null,
    issues: [],
    ...extra,
  })
  s.incidents = [
    inc('acme-down', { kind: 'down', cause: 'HTTP 502 Bad Gateway from https://shop.acme.example', client_id: cid('acme'), started_at: iso(25 * MIN), service: { id: sid('service:acme-shop'), name: 'Acme shop' }, monitor: { id: sid('monitor:acme-home'), name: 'Shop homepage' } }),
    inc('greenleaf-tls', { kind: 'warning', cause: 'TLS certificate expires in 6 days', client_id: cid('greenleaf'), started_at: iso(5 * HOUR), acknowledged_at: iso(4 * HOUR), acknowledged_by_id: uid('paula'), service: { id: sid('service:greenleaf-portal'), name: 'Patient portal' }, monitor: { id: sid('monitor:greenleaf-tls'), name: 'Portal certificate' } }),
    inc('acme-ci', { kind: 'ci_failed', cause: 'Workflow "CI" failed on main (job: test)', client_id: cid('acme'), started_at: iso(2 * HOUR), project_id: pid('acme-store'), issues: [{ project_repo_id: sid('repo:acme-store:acme/storefront'), number: 218, state: 'open', html_url: `${GITEA_BASE}/acme/storefront/issues/218`, repo_full_name: 'acme/storefront' }] }),
    inc('nordic-offline', { kind: 'offline', cause: 'Agent has not reported for 12 minutes', client_id: cid('nordic'), started_at: iso(12 * MIN), agent: { hostname: 'nordic-db-01' } }),
    inc('greenleaf-api-down', { kind: 'down', cause: 'Connection timed out after 10 s', client_id: cid('greenleaf'), started_at: iso(3 * DAY), resolved_at: iso(3 * DAY - 18 * MIN), acknowledged_at: iso(3 * DAY - 5 * MIN), acknowledged_by_id: uid('priya'), monitor: { id: sid('monitor:greenleaf-api'), name: 'Portal API' } }),
    inc('bf-disk', { kind: 'threshold', cause: 'Disk usage 93 % on /var (limit 90 %)', client_id: cid('bf-internal'), started_at: iso(6 * DAY), resolved_at: iso(6 * DAY - 2 * HOUR), agent: { hostname: 'studio-build-02' } }),
  ]

  s.notifications = [...notificationsFor(uid('olivia'), bf, now), ...shortList(uid('dmitri'), bf, now), ...shortList(uid('quinn'), bf, now).slice(0, 2), ...harborList(uid('olivia'), hl, now)]

  s.notification_prefs = {
    [uid('olivia')]: { digest: true, digest_hour: 8, timezone: 'Europe/London', weekly_summary: false },
  }
  s.push_prefs = {
    [`${uid('olivia')}:${bf}`]: { all: true, client_ids: [], project_ids: [] },
    [`${uid('dmitri')}:${bf}`]: { all: false, client_ids: [cid('acme')], project_ids: [pid('greenleaf-portal')] },
  }
  s.push_devices = [
    { id: sid('push:olivia:laptop'), user_id: uid('olivia'), endpoint: 'https://push.invalid/send/olivia-laptop', p256dh: 'BNcRdreALRFXTkOOUHK1EtK2wtaz5Ry4YfYCA_0QTpQtUbVlUls0VJXg7A8u-Ts1XbjhazAkj7I99e8QcYP7DkM', auth: 'tBHItJI5svbpez7KI4CCXg', user_agent: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0.0.0 Safari/537.36', created_at: iso(40 * DAY), last_success_at: iso(2 * DAY) },
  ]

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
  s.invites = [
    invite('noah', DEMO_TOKENS.invite.valid, bf, { email: 'noah.fischer@example.com', full_name: 'Noah Fischer', username: 'noah', client_ids: [cid('acme')] }),
    invite('mara', DEMO_TOKENS.invite.used, bf, { full_name: 'Mara Lind', created_at: iso(10 * DAY), expires_at: iso(3 * DAY), accepted_at: iso(9 * DAY) }),
    invite('liam', DEMO_TOKENS.invite.expired, bf, { full_name: 'Liam Walsh', role_ids: [role(bf, 'qa')], created_at: iso(15 * DAY), expires_at: iso(8 * DAY) }),
    invite('zoe', DEMO_TOKENS.invite.revoked, bf, { full_name: 'Zoe Carter', revoked_at: iso(2 * HOUR) }),
    invite('dmitri-harbor', DEMO_TOKENS.invite.existing, hl, { email: 'dmitri@brightforge.example', full_name: 'Dmitri Novak', username: 'dmitri', created_by_id: uid('admin') }),
  ]
  const reset = (key: string, token: string, username: string, extra: Partial<ResetRec>): ResetRec => ({
    id: sid(`reset:${key}`),
    token_hash: digest(token),
    user_id: uid(username),
    created_at: iso(HOUR),
    expires_at: iso(-23 * HOUR),
    used_at: null,
    ...extra,
  })
  s.resets = [
    reset('valid', DEMO_TOKENS.reset.valid, 'quinn', {}),
    reset('used', DEMO_TOKENS.reset.used, 'rory', { created_at: iso(3 * DAY), expires_at: iso(2 * DAY), used_at: iso(3 * DAY - HOUR) }),
    reset('expired', DEMO_TOKENS.reset.expired, 'priya', { created_at: iso(5 * DAY), expires_at: iso(4 * DAY) }),
  ]
  const ver = (t: { id: number; code: string }, username: string, email: string, extra: Partial<VerificationRec>): VerificationRec => ({
    id: t.id,
    code_hash: digest(t.code),
    user_id: uid(username),
    email,
    expires_at: iso(-2 * DAY),
    used_at: null,
    ...extra,
  })
  s.verifications = [
    ver(DEMO_TOKENS.verify.valid, 'rory', 'rory.byrne@brightforge.example', {}),
    ver(DEMO_TOKENS.verify.used, 'paula', 'paula@brightforge.example', { used_at: iso(30 * DAY) }),
    ver(DEMO_TOKENS.verify.expired, 'quinn', 'quinn.alvarez@brightforge.example', { expires_at: iso(DAY) }),
  ]

  const g = (login: string, extra: Partial<{ expires_at: string | null; reconnect_required: boolean; connected: boolean }> = {}) => ({
    connected: true,
    login,
    expires_at: iso(-30 * DAY),
    reconnect_required: false,
    ...extra,
  })
  s.gitea = {
    [uid('olivia')]: g('olivia'),
    [uid('paula')]: g('paula'),
    [uid('dmitri')]: g('dmitri'),
    [uid('priya')]: g('priya', { expires_at: iso(DAY), reconnect_required: true }),
    [uid('quinn')]: g('quinn'),
    [uid('tara')]: g('tara', { connected: false, expires_at: null }),
  }
  return s
}

type N = [kind: string, source: NotificationSource, title: string, body: string | undefined, link: string | undefined, client: string | null, project: string | null]

function notificationsFor(userId: string, companyId: string, now: number): NotificationRec[] {
  const acme = sid('client:acme')
  const green = sid('client:greenleaf')
  const store = sid('project:acme-store')
  const portal = sid('project:greenleaf-portal')
  const web = sid('project:bf-website')
  const list: N[] = [
    ['incident_opened', 'dashboard', 'Shop homepage is down', 'HTTP 502 Bad Gateway from https://shop.acme.example', '/incidents', acme, null],
    ['gitea_pull', 'gitea', 'dmitri requested your review on acme/storefront#231', 'Cache product images at the edge', `${GITEA_BASE}/acme/storefront/pulls/231`, acme, store],
    ['gitea_issue', 'gitea', 'quinn mentioned you in acme/storefront#218', 'Checkout fails for gift cards with a zero balance.', `${GITEA_BASE}/acme/storefront/issues/218`, acme, store],
    ['bot_issue', 'dashboard', 'Issue filed for failed CI on acme/storefront', 'Workflow "CI" failed on main (job: test)', `${GITEA_BASE}/acme/storefront/issues/218`, acme, store],
    ['sprint_started', 'dashboard', 'Sprint 14 started in Acme storefront', '12 issues, 34 points', `/projects/${store}/sprints`, acme, store],
    ['hit_list_due', 'dashboard', 'Follow up with Solstice Hotels', 'You planned to call them today.', '/onboarding', null, null],
    ['gitea_commit', 'gitea', 'priya pushed 3 commits to greenleaf/patient-portal', undefined, `${GITEA_BASE}/greenleaf/patient-portal/commits/branch/main`, green, portal],
    ['incident_opened', 'dashboard', 'Portal certificate expires soon', 'TLS certificate expires in 6 days', '/incidents', green, null],
    ['project_added', 'dashboard', 'You were added to Appointment booking', undefined, `/projects/${sid('project:greenleaf-booking')}`, green, sid('project:greenleaf-booking')],
    ['gitea_pull', 'gitea', 'paula merged brightforge/website#88', 'New case study: Greenleaf Clinics', `${GITEA_BASE}/brightforge/website/pulls/88`, sid('client:bf-internal'), web],
    ['gitea_repository', 'gitea', 'New repository brightforge/design-system', undefined, `${GITEA_BASE}/brightforge/design-system`, sid('client:bf-internal'), sid('project:bf-design')],
    ['gitea_issue', 'gitea', 'rory opened greenleaf/patient-portal#57', 'Dark mode contrast on the booking form', `${GITEA_BASE}/greenleaf/patient-portal/issues/57`, green, portal],
  ]
  const older: N[] = [
    ['incident_resolved', 'dashboard', 'Portal API is back up', 'Down for 18 minutes', '/incidents', green, null],
    ['sprint_closed', 'dashboard', 'Sprint 13 closed in Acme storefront', '29 of 31 points done', `/projects/${store}/sprints`, acme, store],
    ['gitea_pull', 'gitea', 'priya approved acme/storefront#226', undefined, `${GITEA_BASE}/acme/storefront/pulls/226`, acme, store],
    ['gitea_issue', 'gitea', 'dmitri closed acme/storefront#210', 'Search results ignore the size filter', `${GITEA_BASE}/acme/storefront/issues/210`, acme, store],
    ['mention', 'dashboard', 'paula mentioned you on the Solstice Hotels proposal', 'Can you check the hosting line items?', '/proposals', null, null],
    ['hit_list_due', 'dashboard', 'Follow up with Nordic Freight', undefined, '/onboarding', null, null],
    ['gitea_commit', 'gitea', 'dmitri pushed 7 commits to acme/storefront-api', undefined, `${GITEA_BASE}/acme/storefront-api/commits/branch/main`, acme, store],
    ['incident_resolved', 'dashboard', 'Disk usage back under 90 % on studio-build-02', undefined, '/incidents', sid('client:bf-internal'), null],
    ['project_added', 'dashboard', 'Design system was created', undefined, `/projects/${sid('project:bf-design')}`, sid('client:bf-internal'), sid('project:bf-design')],
    ['gitea_pull', 'gitea', 'quinn requested changes on greenleaf/patient-portal#54', 'The date picker loses focus on Safari.', `${GITEA_BASE}/greenleaf/patient-portal/pulls/54`, green, portal],
    ['bot_issue', 'dashboard', 'Issue filed for Portal API down', undefined, `${GITEA_BASE}/greenleaf/patient-portal/issues/55`, green, portal],
    ['gitea_repository', 'gitea', 'acme/mobile-app was transferred to acme', undefined, `${GITEA_BASE}/acme/mobile-app`, acme, sid('project:acme-app')],
    ['sprint_started', 'dashboard', 'Sprint 9 started in Patient portal', '8 issues, 21 points', `/projects/${portal}/sprints`, green, portal],
    ['gitea_issue', 'gitea', 'You were assigned acme/storefront#205', 'Update the returns policy page', `${GITEA_BASE}/acme/storefront/issues/205`, acme, store],
  ]
  const rec = (n: N, i: number, ageMs: number, read: boolean): NotificationRec => ({
    id: sid(`notification:${userId}:${companyId}:${read ? 'r' : 'u'}${i}`),
    user_id: userId,
    company_id: n[5] === null && n[6] === null && n[0] !== 'incident_opened' ? null : companyId,
    client_id: n[5],
    project_id: n[6],
    kind: n[0],
    source: n[1],
    title: n[2],
    ...(n[3] === undefined ? {} : { body: n[3] }),
    ...(n[4] === undefined ? {} : { link: n[4] }),
    created_at: new Date(now - ageMs).toISOString(),
    read_at: read ? new Date(now - ageMs + 3_600_000).toISOString() : null,
  })
  return [
    ...list.map((n, i) => rec(n, i, (i + 1) * 47 * 60_000, false)),
    ...older.map((n, i) => rec(n, i, (2 + i) * 86_400_000, true)),
  ]
}

/** A few of the demo notifications, chosen by their place in the unread list. */
function shortList(userId: string, companyId: string, now: number, pick = [1, 2, 5, 9, 10]): NotificationRec[] {
  const unread = notificationsFor(userId, companyId, now).filter((n) => n.read_at === null)
  return pick
    .map((i) => unread[i]!)
    .map((n, i) => ({ ...n, id: sid(`notification:${userId}:${companyId}:s${i}`), company_id: companyId }))
}

function harborList(userId: string, companyId: string, now: number): NotificationRec[] {
  const base = { user_id: userId, company_id: companyId, read_at: null }
  return [
    { ...base, id: sid(`notification:${userId}:${companyId}:h0`), client_id: sid('client:tidewater'), project_id: sid('project:tidewater-booking'), kind: 'project_added', source: 'dashboard', title: 'You were added to Berth booking', link: `/projects/${sid('project:tidewater-booking')}`, created_at: new Date(now - 3 * 3_600_000).toISOString() },
    { ...base, id: sid(`notification:${userId}:${companyId}:h1`), client_id: sid('client:hl-internal'), project_id: null, kind: 'sprint_started', source: 'dashboard', title: 'Harbor Labs kick-off is tomorrow', body: 'Agenda in the Harbor website project notes.', created_at: new Date(now - 26 * 3_600_000).toISOString() },
  ]
}
