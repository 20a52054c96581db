import { defineArea } from '../../core/area.ts'
import { access, routes } from './routes.ts'
import { seed } from './seed.ts'
import { notificationsState } from './state.ts'

export const notifications = defineArea({ name: 'notifications', state: notificationsState, seed, routes, access })
