// The benchmark fixture: the demo with 300 more active clients in the demo company.
import { demoIds } from '../../demo.ts'
import { sid } from '../../lib/ids.ts'
import type { State } from '../index.ts'

export const SCALE_CLIENTS = 300

const WORDS = [
  'Amber',
  'Birch',
  'Cedar',
  'Dune',
  'Elm',
  'Fjord',
  'Granite',
  'Heath',
  'Iris',
  'Jade',
  'Kelp',
  'Linden',
  'Moss',
  'North',
  'Oak',
]
const KINDS = ['Studios', 'Logistics', 'Dental', 'Foods', 'Legal', 'Energy', 'Books', 'Travel', 'Fitness', 'Media']
const OWNERS = ['olivia', 'paula', null] as const

/** Deterministic: the same names and owners on every start. */
export function addScaleClients(state: State, now: number): State {
  const created = new Date(now).toISOString()
  for (let i = 0; i < SCALE_CLIENTS; i++) {
    const word = WORDS[i % WORDS.length]!
    const kind = KINDS[Math.floor(i / WORDS.length) % KINDS.length]!
    const n = Math.floor(i / (WORDS.length * KINDS.length)) + 1
    const owner = OWNERS[i % OWNERS.length]
    state.clients.push({
      id: sid(`client:scale-${i}`),
      company_id: demoIds.brightforge,
      name: `${word} ${kind} ${n}`,
      legal_name: `${word} ${kind} ${n} Ltd`,
      tax_id: '',
      email: `hello@${word.toLowerCase()}-${kind.toLowerCase()}-${n}.example`,
      phone: '',
      notes: '',
      status: 'active',
      account_owner_id: owner ? demoIds.user(owner) : null,
      owner_only: i % 7 === 0,
      is_internal: false,
      shared_with: [],
      created_at: created,
    })
  }
  return state
}
