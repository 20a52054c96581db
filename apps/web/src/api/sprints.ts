import { $api } from './client'
import { issueQuery } from './work'
import type {
  BurndownRow,
  Envelope,
  IssueFilters,
  IssueList,
  Sprint,
  SprintBody,
  SprintDetail,
  SprintIssueBody,
  SprintIssueResult,
  SprintReport,
  SprintWriteResult,
  VelocityRow,
} from '@quillbank/contract'

export type SprintScope = 'project' | 'client'

const sprintPath = (id: string) => `/sprints/${encodeURIComponent(id)}`

export const sprintsApi = {
  list: (scope: SprintScope, scopeId: string, signal?: AbortSignal) =>
    $api<Envelope<Sprint[]>>('/sprints', { query: { scope, scope_id: scopeId }, signal }),
  get: (id: string, signal?: AbortSignal) => $api<Envelope<SprintDetail>>(sprintPath(id), { signal }),
  create: (body: SprintBody & { scope: SprintScope; scope_id: string }) =>
    $api<Envelope<SprintWriteResult>>('/sprints', { method: 'POST', body }),
  update: (id: string, body: SprintBody) => $api<Envelope<SprintWriteResult>>(sprintPath(id), { method: 'PATCH', body }),
  start: (id: string) => $api<Envelope<Sprint>>(`${sprintPath(id)}/start`, { method: 'POST' }),
  close: (id: string, carryOverTo: string) =>
    $api<Envelope<SprintWriteResult>>(`${sprintPath(id)}/close`, { method: 'POST', body: { carry_over_to: carryOverTo } }),
  addIssue: (id: string, body: SprintIssueBody) =>
    $api<Envelope<SprintIssueResult>>(`${sprintPath(id)}/issues`, { method: 'POST', body }),
  removeIssue: (id: string, body: SprintIssueBody) =>
    $api<Envelope<SprintIssueResult>>(`${sprintPath(id)}/issues`, { method: 'DELETE', body }),
  burndown: (id: string, signal?: AbortSignal) => $api<Envelope<BurndownRow[]>>(`${sprintPath(id)}/burndown`, { signal }),
  report: (id: string, signal?: AbortSignal) => $api<Envelope<SprintReport>>(`${sprintPath(id)}/report`, { signal }),
  velocity: (scope: SprintScope, scopeId: string, signal?: AbortSignal) =>
    $api<Envelope<VelocityRow[]>>('/sprints/velocity', { query: { scope, scope_id: scopeId, limit: 6 }, signal }),
  /** The issues of a sprint's scope: a project's, or all of a client's projects'. */
  scopeIssues: (scope: SprintScope, scopeId: string, filters: IssueFilters, signal?: AbortSignal) =>
    $api<Envelope<IssueList>>('/issues', {
      query: { [scope === 'client' ? 'client_id' : 'project_id']: scopeId, ...issueQuery(filters) },
      signal,
    }),
}
