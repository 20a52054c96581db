import { defineArea } from '../../core/area.ts'
import { access, routes } from './routes.ts'
import { seed } from './seed.ts'
import { companiesState } from './state.ts'

export const companies = defineArea({ name: 'companies', state: companiesState, seed, routes, access })
