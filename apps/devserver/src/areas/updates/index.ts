import { defineArea } from '../../core/area.ts'
import { access, routes } from './routes.ts'

export const updates = defineArea({ name: 'updates', routes, access })
