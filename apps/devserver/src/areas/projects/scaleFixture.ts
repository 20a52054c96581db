// The benchmark fixture: 300 projects with two repositories each, spread over the seeded clients.
import type { Methodology } from '@quillbank/contract'
import { DEMO_COMPANY, GITEA_BASE } from '../../demo.ts'
import { sid } from '../../lib/ids.ts'
import { addFixtureRepos } from './demoGitea.ts'
import type { GiteaModel } from './giteaModel.ts'
import type { ProjectRec } from './state.ts'

export const SCALE_PROJECTS = 300
export const REPOS_PER_PROJECT = 2

const WORDS = [
  'Atlas',
  'Beacon',
  'Cobalt',
  'Delta',
  'Ember',
  'Falcon',
  'Garnet',
  'Harbor',
  'Indigo',
  'Juniper',
  'Kestrel',
  'Lumen',
  'Meridian',
  'Nimbus',
  'Onyx',
]
const KINDS = ['portal', 'shop', 'api', 'app', 'dashboard', 'site', 'sync', 'billing', 'search', 'reports']

export interface ScaleProject {
  key: string
  name: string
  client_index: number
  methodology: Methodology
  repos: string[]
  /** Which run the first repository shows last. */
  run: 'success' | 'failure' | 'running' | null
}

/** Deterministic: the same names, clients and runs on every start. */
export function scaleProjects(clientCount: number): ScaleProject[] {
  const out: ScaleProject[] = []
  for (let i = 0; i < SCALE_PROJECTS; i++) {
    const word = WORDS[i % WORDS.length]!
    const kind = KINDS[Math.floor(i / WORDS.length) % KINDS.length]!
    const n = Math.floor(i / (WORDS.length * KINDS.length)) + 1
    const name = `${word} ${kind} ${n}`
    const slug = `${word}-${kind}-${n}`.toLowerCase()
    out.push({
      key: `scale-${i}`,
      name,
      client_index: i % clientCount,
      methodology: i % 3 === 0 ? 'kanban' : 'scrum',
      repos: Array.from({ length: REPOS_PER_PROJECT }, (_, r) => `scale/${slug}${r === 0 ? '' : '-api'}`),
      run: (['success', 'failure', 'running', null] as const)[i % 4]!,
    })
  }
  return out
}

interface ScaleTarget {
  companies: { id: string; name: string }[]
  clients: { id: string; company_id: string }[]
  projects: ProjectRec[]
  gitea_server: GiteaModel
}

/** Adds the fixture's projects to the demo company of a seeded state, and their repositories to its Gitea. */
export function addScaleProjects<S extends ScaleTarget>(state: S, now: number): S {
  const company = state.companies.find((c) => c.name === DEMO_COMPANY)
  if (!company) return state
  const clients = state.clients.filter((c) => c.company_id === company.id)
  const at = new Date(now - 30 * 86_400_000).toISOString()
  for (const p of scaleProjects(clients.length)) {
    const id = sid(`project:${p.key}`)
    const repos = p.repos.map((full, i) => {
      const started = new Date(now - (i + 1) * 3_600_000).toISOString()
      const run = i === 0 ? p.run : 'success'
      return {
        id: sid(`repo:${p.key}:${full}`),
        full_name: full,
        default_branch: 'main',
        html_url: `${GITEA_BASE}/${full}`,
        ...(run
          ? {
              latest_run: {
                id: sid(`run:${full}`),
                status: run === 'running' ? 'in_progress' : 'completed',
                conclusion: run === 'running' ? null : run,
                started_at: started,
                ...(run === 'running' ? {} : { completed_at: started }),
              },
            }
          : {}),
      }
    })
    state.projects.push({
      id,
      company_id: company.id,
      client_id: clients[p.client_index]!.id,
      name: p.name,
      notes: '',
      owner_only: false,
      methodology: p.methodology,
      repos,
      created_at: at,
    })
    addFixtureRepos(state.gitea_server, p.repos, at)
  }
  return state
}
