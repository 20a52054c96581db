import { defineArea } from '../../core/area.ts'
import { routes } from './routes.ts'
import { seed } from './seed.ts'
import { incidentsState } from './state.ts'

export const incidents = defineArea({ name: 'incidents', state: incidentsState, seed, routes })
