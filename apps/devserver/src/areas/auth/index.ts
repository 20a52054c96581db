import { defineArea } from '../../core/area.ts'
import { access, routes } from './routes.ts'
import { seed } from './seed.ts'
import { authState } from './state.ts'

export const auth = defineArea({ name: 'auth', state: authState, seed, routes, access })
