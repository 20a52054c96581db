import { defineArea } from '../../core/area.ts'
import { access, routes } from './routes.ts'
import { seed } from './seed.ts'
import { instanceState } from './state.ts'

export const instance = defineArea({ name: 'instance', state: instanceState, seed, routes, access })
