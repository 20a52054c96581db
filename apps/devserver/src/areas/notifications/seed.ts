import type { NotificationSource } from '@quillbank/contract'
import { GITEA_BASE, MS, type Demo } from '../../demo.ts'
import { sid } from '../../lib/ids.ts'
import type { NotificationRec, NotificationsState } from './state.ts'

export function seed({ now, iso, ids }: Demo): Partial<NotificationsState> {
  const { DAY } = MS
  const { brightforge: bf, harbor: hl, user: uid, client: cid, project: pid } = ids
  const notifications = [
    ...notificationsFor(uid('olivia'), bf, now),
    ...shortList(uid('dmitri'), bf, now),
    ...shortList(uid('quinn'), bf, now).slice(0, 2),
    ...harborList(uid('olivia'), hl, now),
  ]

  const notification_prefs = {
    [uid('olivia')]: { digest: true, digest_hour: 8, timezone: 'Europe/London', weekly_summary: false },
  }
  const push_prefs = {
    [`${uid('olivia')}:${bf}`]: { all: true, client_ids: [], project_ids: [] },
    [`${uid('dmitri')}:${bf}`]: { all: false, client_ids: [cid('acme')], project_ids: [pid('greenleaf-portal')] },
  }
  const push_devices = [
    {
      id: sid('push:olivia:laptop'),
      user_id: uid('olivia'),
      endpoint: 'https://push.invalid/send/olivia-laptop',
      p256dh: 'BNcRdreALRFXTkOOUHK1EtK2wtaz5Ry4YfYCA_0QTpQtUbVlUls0VJXg7A8u-Ts1XbjhazAkj7I99e8QcYP7DkM',
      auth: 'tBHItJI5svbpez7KI4CCXg',
      user_agent:
        'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0.0.0 Safari/537.36',
      created_at: iso(40 * DAY),
      last_success_at: iso(2 * DAY),
    },
  ]

  return { notifications, notification_prefs, push_prefs, push_devices }
}

type N = [
  kind: string,
  source: NotificationSource,
  title: string,
  body: string | undefined,
  link: string | undefined,
  client: string | null,
  project: string | null,
]

function notificationsFor(userId: string, companyId: string, now: number): NotificationRec[] {
  const acme = sid('client:acme')
  const green = sid('client:greenleaf')
  const store = sid('project:acme-store')
  const portal = sid('project:greenleaf-portal')
  const web = sid('project:bf-website')
  const list: N[] = [
    [
      'incident_opened',
      'dashboard',
      'Shop homepage is down',
      'HTTP 502 Bad Gateway from https://shop.acme.example',
      '/incidents',
      acme,
      null,
    ],
    [
      'gitea_pull',
      'gitea',
      'dmitri requested your review on acme/storefront#231',
      'Cache product images at the edge',
      `${GITEA_BASE}/acme/storefront/pulls/231`,
      acme,
      store,
    ],
    [
      'gitea_issue',
      'gitea',
      'quinn mentioned you in acme/storefront#218',
      'Checkout fails for gift cards with a zero balance.',
      `${GITEA_BASE}/acme/storefront/issues/218`,
      acme,
      store,
    ],
    [
      'bot_issue',
      'dashboard',
      'Issue filed for failed CI on acme/storefront',
      'Workflow "CI" failed on main (job: test)',
      `${GITEA_BASE}/acme/storefront/issues/218`,
      acme,
      store,
    ],
    [
      'sprint_started',
      'dashboard',
      'Sprint 14 started in Acme storefront',
      '12 issues, 34 points',
      `/projects/${store}/sprints`,
      acme,
      store,
    ],
    ['hit_list_due', 'dashboard', 'Follow up with Solstice Hotels', 'You planned to call them today.', '/onboarding', null, null],
    [
      'gitea_commit',
      'gitea',
      'priya pushed 3 commits to greenleaf/patient-portal',
      undefined,
      `${GITEA_BASE}/greenleaf/patient-portal/commits/branch/main`,
      green,
      portal,
    ],
    [
      'incident_opened',
      'dashboard',
      'Portal certificate expires soon',
      'TLS certificate expires in 6 days',
      '/incidents',
      green,
      null,
    ],
    [
      'project_added',
      'dashboard',
      'You were added to Appointment booking',
      undefined,
      `/projects/${sid('project:greenleaf-booking')}`,
      green,
      sid('project:greenleaf-booking'),
    ],
    [
      'gitea_pull',
      'gitea',
      'paula merged brightforge/website#88',
      'New case study: Greenleaf Clinics',
      `${GITEA_BASE}/brightforge/website/pulls/88`,
      sid('client:bf-internal'),
      web,
    ],
    [
      'gitea_repository',
      'gitea',
      'New repository brightforge/design-system',
      undefined,
      `${GITEA_BASE}/brightforge/design-system`,
      sid('client:bf-internal'),
      sid('project:bf-design'),
    ],
    [
      'gitea_issue',
      'gitea',
      'rory opened greenleaf/patient-portal#57',
      'Dark mode contrast on the booking form',
      `${GITEA_BASE}/greenleaf/patient-portal/issues/57`,
      green,
      portal,
    ],
  ]
  const older: N[] = [
    ['incident_resolved', 'dashboard', 'Portal API is back up', 'Down for 18 minutes', '/incidents', green, null],
    [
      'sprint_closed',
      'dashboard',
      'Sprint 13 closed in Acme storefront',
      '29 of 31 points done',
      `/projects/${store}/sprints`,
      acme,
      store,
    ],
    [
      'gitea_pull',
      'gitea',
      'priya approved acme/storefront#226',
      undefined,
      `${GITEA_BASE}/acme/storefront/pulls/226`,
      acme,
      store,
    ],
    [
      'gitea_issue',
      'gitea',
      'dmitri closed acme/storefront#210',
      'Search results ignore the size filter',
      `${GITEA_BASE}/acme/storefront/issues/210`,
      acme,
      store,
    ],
    [
      'mention',
      'dashboard',
      'paula mentioned you on the Solstice Hotels proposal',
      'Can you check the hosting line items?',
      '/proposals',
      null,
      null,
    ],
    ['hit_list_due', 'dashboard', 'Follow up with Nordic Freight', undefined, '/onboarding', null, null],
    [
      'gitea_commit',
      'gitea',
      'dmitri pushed 7 commits to acme/storefront-api',
      undefined,
      `${GITEA_BASE}/acme/storefront-api/commits/branch/main`,
      acme,
      store,
    ],
    [
      'incident_resolved',
      'dashboard',
      'Disk usage back under 90 % on studio-build-02',
      undefined,
      '/incidents',
      sid('client:bf-internal'),
      null,
    ],
    [
      'project_added',
      'dashboard',
      'Design system was created',
      undefined,
      `/projects/${sid('project:bf-design')}`,
      sid('client:bf-internal'),
      sid('project:bf-design'),
    ],
    [
      'gitea_pull',
      'gitea',
      'quinn requested changes on greenleaf/patient-portal#54',
      'The date picker loses focus on Safari.',
      `${GITEA_BASE}/greenleaf/patient-portal/pulls/54`,
      green,
      portal,
    ],
    [
      'bot_issue',
      'dashboard',
      'Issue filed for Portal API down',
      undefined,
      `${GITEA_BASE}/greenleaf/patient-portal/issues/55`,
      green,
      portal,
    ],
    [
      'gitea_repository',
      'gitea',
      'acme/mobile-app was transferred to acme',
      undefined,
      `${GITEA_BASE}/acme/mobile-app`,
      acme,
      sid('project:acme-app'),
    ],
    [
      'sprint_started',
      'dashboard',
      'Sprint 9 started in Patient portal',
      '8 issues, 21 points',
      `/projects/${portal}/sprints`,
      green,
      portal,
    ],
    [
      'gitea_issue',
      'gitea',
      'You were assigned acme/storefront#205',
      'Update the returns policy page',
      `${GITEA_BASE}/acme/storefront/issues/205`,
      acme,
      store,
    ],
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
    {
      ...base,
      id: sid(`notification:${userId}:${companyId}:h0`),
      client_id: sid('client:tidewater'),
      project_id: sid('project:tidewater-booking'),
      kind: 'project_added',
      source: 'dashboard',
      title: 'You were added to Berth booking',
      link: `/projects/${sid('project:tidewater-booking')}`,
      created_at: new Date(now - 3 * 3_600_000).toISOString(),
    },
    {
      ...base,
      id: sid(`notification:${userId}:${companyId}:h1`),
      client_id: sid('client:hl-internal'),
      project_id: null,
      kind: 'sprint_started',
      source: 'dashboard',
      title: 'Harbor Labs kick-off is tomorrow',
      body: 'Agenda in the Harbor website project notes.',
      created_at: new Date(now - 26 * 3_600_000).toISOString(),
    },
  ]
}
