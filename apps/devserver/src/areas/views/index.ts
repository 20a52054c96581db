import { defineArea } from '../../core/area.ts'
import { routes } from './routes.ts'
import { seed } from './seed.ts'
import { viewsState } from './state.ts'

export const views = defineArea({ name: 'views', state: viewsState, seed, routes })
