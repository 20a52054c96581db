import { defineArea } from '../../core/area.ts'
import { access, routes } from './routes.ts'
import { seed } from './seed.ts'
import { giteaState } from './state.ts'

export const gitea = defineArea({ name: 'gitea', state: giteaState, seed, routes, access })
