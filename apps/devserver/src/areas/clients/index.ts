import { defineArea } from '../../core/area.ts'
import { routes } from './routes.ts'
import { seed } from './seed.ts'
import { clientsState } from './state.ts'

export const clients = defineArea({ name: 'clients', state: clientsState, seed, routes })
