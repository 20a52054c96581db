import { defineArea } from '../../core/area.ts'
import { routes } from './routes.ts'
import { seed } from './seed.ts'
import { sprintsState } from './state.ts'

export const sprints = defineArea({ name: 'sprints', state: sprintsState, seed, routes })
