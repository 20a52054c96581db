import type { InstanceState } from './state.ts'

export const seed = (): Partial<InstanceState> => ({
  settings: { allow_org_creation: true, gitea_configured: true, push_enabled: true },
})
