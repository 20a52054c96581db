import { GITEA_BASE, MS, type Demo } from '../../demo.ts'
import { sid } from '../../lib/ids.ts'
import type { IncidentRec, IncidentsState } from './state.ts'

export function seed({ iso, ids }: Demo): Partial<IncidentsState> {
  const { MIN, HOUR, DAY } = MS
  const { brightforge: bf, user: uid, client: cid, project: pid } = ids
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
  const incidents = [
    inc('acme-down', {
      kind: 'down',
      cause: 'HTTP 502 Bad Gateway from https://shop.acme.example',
      client_id: cid('acme'),
      started_at: iso(25 * MIN),
      service: { id: sid('service:acme-shop'), name: 'Acme shop' },
      monitor: { id: sid('monitor:acme-home'), name: 'Shop homepage' },
    }),
    inc('greenleaf-tls', {
      kind: 'warning',
      cause: 'TLS certificate expires in 6 days',
      client_id: cid('greenleaf'),
      started_at: iso(5 * HOUR),
      acknowledged_at: iso(4 * HOUR),
      acknowledged_by_id: uid('paula'),
      service: { id: sid('service:greenleaf-portal'), name: 'Patient portal' },
      monitor: { id: sid('monitor:greenleaf-tls'), name: 'Portal certificate' },
    }),
    inc('acme-ci', {
      kind: 'ci_failed',
      cause: 'Workflow "CI" failed on main (job: test)',
      client_id: cid('acme'),
      started_at: iso(2 * HOUR),
      project_id: pid('acme-store'),
      issues: [
        {
          project_repo_id: sid('repo:acme-store:acme/storefront'),
          number: 218,
          state: 'open',
          html_url: `${GITEA_BASE}/acme/storefront/issues/218`,
          repo_full_name: 'acme/storefront',
        },
      ],
    }),
    inc('nordic-offline', {
      kind: 'offline',
      cause: 'Agent has not reported for 12 minutes',
      client_id: cid('nordic'),
      started_at: iso(12 * MIN),
      agent: { hostname: 'nordic-db-01' },
    }),
    inc('greenleaf-api-down', {
      kind: 'down',
      cause: 'Connection timed out after 10 s',
      client_id: cid('greenleaf'),
      started_at: iso(3 * DAY),
      resolved_at: iso(3 * DAY - 18 * MIN),
      acknowledged_at: iso(3 * DAY - 5 * MIN),
      acknowledged_by_id: uid('priya'),
      monitor: { id: sid('monitor:greenleaf-api'), name: 'Portal API' },
    }),
    inc('bf-disk', {
      kind: 'threshold',
      cause: 'Disk usage 93 % on /var (limit 90 %)',
      client_id: cid('bf-internal'),
      started_at: iso(6 * DAY),
      resolved_at: iso(6 * DAY - 2 * HOUR),
      agent: { hostname: 'studio-build-02' },
    }),
  ]

  return { incidents }
}
