import { defineArea } from '../../core/area.ts'
import { routes } from './routes.ts'

// Issues are the issues area's stored ones; pull requests and runs are derived from the projects' repositories (see seed.ts).
export const work = defineArea({ name: 'work', routes })
