import { defineArea } from '../../core/area.ts'
import { actionsState } from './model.ts'
import { routes } from './routes.ts'

// Runs, jobs and logs of the project repositories, made on first use; see model.ts for how they progress.
export const actions = defineArea({ name: 'actions', state: actionsState, routes })
