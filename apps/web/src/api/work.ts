import { $api } from './client'
import type { CiRepoStatus, Envelope, HitListQuery, HitListTarget, IssueFilters, IssueList, MyWork } from '@quillbank/contract'

/** The filters as query values: empty ones left out, flags as 1, page only above 1. */
export function issueQuery(f: IssueFilters): Record<string, string | number | undefined> {
  const text = (v: string | undefined) => (v === undefined || v.trim() === '' ? undefined : v.trim())
  return {
    state: f.state,
    type: text(f.type),
    priority: text(f.priority),
    assignee: text(f.assignee),
    label: text(f.label),
    q: text(f.q),
    sort: text(f.sort),
    sprint: text(f.sprint),
    overdue: f.overdue ? 1 : undefined,
    blocked: f.blocked ? 1 : undefined,
    repo: text(f.repo),
    page: f.page !== undefined && f.page > 1 ? f.page : undefined,
    per_page: f.per_page,
  }
}

export const workApi = {
  mine: (signal?: AbortSignal) => $api<Envelope<MyWork>>('/me/work', { signal }),
  allIssues: (filters: IssueFilters = {}, signal?: AbortSignal) =>
    $api<Envelope<IssueList>>('/issues', { query: { all: 'true', ...issueQuery(filters) }, signal }),
  projectIssues: (projectId: string, filters: IssueFilters = {}, signal?: AbortSignal) =>
    $api<Envelope<IssueList>>('/issues', { query: { project_id: projectId, ...issueQuery(filters) }, signal }),
  ciStatus: (projectId?: string, signal?: AbortSignal) =>
    $api<Envelope<CiRepoStatus[]>>('/ci/status', { query: { project_id: projectId || undefined }, signal }),
  hitList: (query: HitListQuery = {}, signal?: AbortSignal) =>
    $api<Envelope<HitListTarget[]>>('/hit-list', {
      query: { status: query.status, priority: query.priority, owner: query.owner, search: query.search?.trim() || undefined },
      signal,
    }),
}
