import { defineArea } from '../../core/area.ts'
import { access, routes } from './routes.ts'
import { seed } from './seed.ts'
import { usersState } from './state.ts'

export const users = defineArea({ name: 'users', state: usersState, seed, routes, access })
