// Cache keys of the sprints area.
import type { SprintScope } from './sprints'

export const sprintKeys = {
  list: (scope: SprintScope, id: string) => `sprints-${scope}-${id}`,
  velocity: (scope: SprintScope, id: string) => `sprint-velocity-${scope}-${id}`,
  detail: (id: string) => `sprint-${id}`,
  report: (id: string) => `sprint-report-${id}`,
  ofScope: (scope: SprintScope, id: string) => `sprints-of-${scope}-${id}`,
  burndown: (id: string) => `sprint-burndown-${id}`,
  options: (projectId: string, clientId: string) => `sprint-options-${projectId}-${clientId}`,
  scopeProject: (id: string) => `sprint-scope-project-${id}`,
  scopeClient: (id: string) => `sprint-scope-client-${id}`,
}

/** The sprint page re-polls while visible. */
export const SPRINT_POLL_MS = 30_000
