import type { Ctx } from '../../core/context.ts'

export const VERSION = '0.19.0'

/** Server-wide switches; tests flip them through `PATCH /__dev/settings`. */
export interface Settings {
  allow_org_creation: boolean
  gitea_configured: boolean
  push_enabled: boolean
}

export interface InstanceState {
  settings: Settings
}

export const instanceState = (): InstanceState => ({
  settings: { allow_org_creation: true, gitea_configured: false, push_enabled: false },
})

export function needsSetup(ctx: Ctx): boolean {
  return ctx.store.state.users.length === 0
}
