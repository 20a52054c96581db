import { defineArea } from '../../core/area.ts'
import { routes } from './routes.ts'
import { seed } from './seed.ts'
import { projectsState } from './state.ts'

export const projects = defineArea({ name: 'projects', state: projectsState, seed, routes })
