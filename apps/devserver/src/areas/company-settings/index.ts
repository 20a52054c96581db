import { defineArea } from '../../core/area.ts'
import { access, routes } from './routes.ts'
import { seed } from './seed.ts'
import { companySettingsState } from './state.ts'

export const companySettings = defineArea({ name: 'company-settings', state: companySettingsState, seed, routes, access })
export { fakeGiteaRoutes } from './fakeGitea.ts'
export { connectionOf, companyRepoOrg } from './routes.ts'
