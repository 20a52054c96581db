import { defineArea } from '../../core/area.ts'
import { access, routes } from './routes.ts'
import { seed } from './seed.ts'
import { invitesState } from './state.ts'

export const invites = defineArea({ name: 'invites', state: invitesState, seed, routes, access })
