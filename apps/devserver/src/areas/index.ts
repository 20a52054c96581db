import type { StateOf } from '../core/area.ts'
import { demoAt } from '../demo.ts'
import { actions } from './actions/index.ts'
import { auth } from './auth/index.ts'
import { boards } from './boards/index.ts'
import { clients } from './clients/index.ts'
import { companies } from './companies/index.ts'
import { companySettings } from './company-settings/index.ts'
import { gitea } from './gitea/index.ts'
import { incidents } from './incidents/index.ts'
import { instance } from './instance/index.ts'
import { invites } from './invites/index.ts'
import { issues } from './issues/index.ts'
import { notifications } from './notifications/index.ts'
import { projects } from './projects/index.ts'
import { pulls } from './pulls/index.ts'
import { sprints } from './sprints/index.ts'
import { updates } from './updates/index.ts'
import { users } from './users/index.ts'
import { views } from './views/index.ts'
import { work } from './work/index.ts'

/** Every area of the API, in the order their routes are mounted. The store is the sum of their slices. */
export const AREAS = [
  instance,
  auth,
  users,
  companies,
  gitea,
  invites,
  projects,
  clients,
  incidents,
  notifications,
  updates,
  work,
  companySettings,
  boards,
  actions,
  issues,
  views,
  sprints,
  pulls,
] as const

export type State = StateOf<typeof AREAS>

export function emptyState(): State {
  return Object.assign({ version: 1 as const }, ...AREAS.map((a) => a.state?.() ?? {})) as State
}

export function demoState(now: number, password?: string): State {
  const demo = demoAt(now, password)
  return Object.assign(emptyState(), ...AREAS.map((a) => a.seed?.(demo) ?? {})) as State
}

/** A stored state with the slices of areas it does not know yet, empty. */
export function completeState(loaded: State): State {
  return { ...emptyState(), ...loaded }
}
