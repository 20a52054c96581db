import { defineArea } from '../../core/area.ts'
import { routes } from './routes.ts'

// Issues, pull requests and runs are derived from the projects' repositories (see seed.ts), not stored.
export const work = defineArea({ name: 'work', routes })
