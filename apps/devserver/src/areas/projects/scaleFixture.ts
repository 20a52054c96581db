// The benchmark fixture: 300 projects with two repositories each, spread over the seeded clients.
import type { Methodology } from '@quillbank/contract'

export const SCALE_PROJECTS = 300
export const REPOS_PER_PROJECT = 2

const WORDS = ['Atlas', 'Beacon', 'Cobalt', 'Delta', 'Ember', 'Falcon', 'Garnet', 'Harbor', 'Indigo', 'Juniper', 'Kestrel', 'Lumen', 'Meridian', 'Nimbus', 'Onyx']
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
