import { sid } from '../../lib/ids.ts'
import type { Demo } from '../../demo.ts'
import type { ViewsState } from './state.ts'

// One view Olivia shares with the team on the storefront project, so others see a shared view.
export const seed = ({ ids, iso }: Demo): Partial<ViewsState> => ({
  saved_views: [
    {
      id: sid('view:urgent-bugs'),
      company_id: ids.brightforge,
      owner_id: ids.user('olivia'),
      name: 'Urgent bugs',
      scope: 'project',
      scope_id: ids.project('acme-store'),
      query: { type: 'bug', priority: 'urgent' },
      shared: true,
      created_at: iso(5 * 86_400_000),
    },
  ],
})
