import { GITEA_BASE, MS, type Demo } from '../../demo.ts'
import { sid } from '../../lib/ids.ts'
import { seedGitea } from './demoGitea.ts'
import type { ProjectRec, ProjectsState } from './state.ts'

export function seed({ iso, ids }: Demo): Partial<ProjectsState> {
  const { MIN, HOUR, DAY } = MS
  const { brightforge: bf, harbor: hl, user: uid, client: cid, project: pid } = ids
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
  const project = (
    company: string,
    key: string,
    clientKey: string,
    name: string,
    extra: Partial<ProjectRec> = {},
  ): ProjectRec => ({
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
  const projects = [
    project(bf, 'acme-store', 'acme', 'Acme storefront', {
      notes: 'Headless shop and its API.\nRelease train every second Tuesday.',
      repos: [repo('acme-store', 'acme/storefront', 'failure'), repo('acme-store', 'acme/storefront-api', 'success')],
    }),
    project(bf, 'acme-app', 'acme', 'Acme mobile app', {
      methodology: 'kanban',
      repos: [repo('acme-app', 'acme/mobile-app', 'running')],
    }),
    project(bf, 'greenleaf-portal', 'greenleaf', 'Patient portal', {
      repos: [repo('greenleaf-portal', 'greenleaf/patient-portal', 'success')],
    }),
    project(bf, 'greenleaf-booking', 'greenleaf', 'Appointment booking', { methodology: 'kanban', repos: [] }),
    project(bf, 'nordic-tracking', 'nordic', 'Shipment tracking', {
      repos: [repo('nordic-tracking', 'nordic/tracking', 'success')],
    }),
    project(bf, 'bf-website', 'bf-internal', 'Studio website', {
      methodology: 'kanban',
      repos: [repo('bf-website', 'brightforge/website', 'success')],
    }),
    project(bf, 'bf-design', 'bf-internal', 'Design system', { repos: [repo('bf-design', 'brightforge/design-system')] }),
    project(bf, 'bf-ops', 'bf-internal', 'Ops tooling', {
      owner_only: true,
      methodology: 'kanban',
      repos: [repo('bf-ops', 'brightforge/ops')],
    }),
    project(hl, 'hl-website', 'hl-internal', 'Harbor website', { methodology: 'kanban', repos: [] }),
    project(hl, 'tidewater-booking', 'tidewater', 'Berth booking', { repos: [] }),
  ]
  // Each project with a repository opens its first repository's board.
  const gitea_server = seedGitea(projects, iso(400 * DAY))
  const project_settings = { [pid('acme-store')]: { auto_issue_on_ci_failed: true, comment_on_resolve: false } }

  const favorites = [
    { user_id: uid('olivia'), project_id: pid('acme-store') },
    { user_id: uid('olivia'), project_id: pid('bf-website') },
    { user_id: uid('dmitri'), project_id: pid('acme-store') },
    { user_id: uid('quinn'), project_id: pid('greenleaf-portal') },
  ]

  return { projects, favorites, gitea_server, project_settings }
}
