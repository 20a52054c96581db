// The issue endpoints of a project repository.
import { $api } from './client'
import { issueQuery } from './work'
import type {
  CreatedIssue,
  CreateIssueBody,
  Envelope,
  IssueBranchAnswer,
  IssueBranchBody,
  IssueComment,
  IssueDependencies,
  IssueDependencyBody,
  IssueDetail,
  IssueDevelopment,
  IssueFilters,
  IssueList,
  IssueTimeline,
  RepoAssignee,
  RepoBranch,
  RepoLabel,
  UpdateIssueBody,
} from '@quillbank/contract'

const repoPath = (repoId: string) => `/project-repos/${encodeURIComponent(repoId)}`
const issuePath = (repoId: string, number: number) => `${repoPath(repoId)}/issues/${number}`

export const issuesApi = {
  listIssues: (repoId: string, filters: IssueFilters = {}, signal?: AbortSignal) =>
    $api<Envelope<IssueList>>(`${repoPath(repoId)}/issues`, { query: issueQuery(filters), signal }),
  getIssue: (repoId: string, number: number, signal?: AbortSignal) =>
    $api<Envelope<IssueDetail>>(issuePath(repoId, number), { signal }),
  createIssue: (repoId: string, body: CreateIssueBody) =>
    $api<Envelope<CreatedIssue>>(`${repoPath(repoId)}/issues`, { method: 'POST', body }),
  updateIssue: (repoId: string, number: number, body: UpdateIssueBody) =>
    $api<Envelope<IssueDetail>>(issuePath(repoId, number), { method: 'PATCH', body }),
  moveIssue: (repoId: string, boardId: number, number: number, columnId: number, sorting: number) =>
    $api<Envelope<unknown>>(`${repoPath(repoId)}/boards/${boardId}/move`, {
      method: 'POST',
      body: { issue_number: number, column_id: columnId, sorting },
    }),
  listIssueComments: (repoId: string, number: number, signal?: AbortSignal) =>
    $api<Envelope<IssueComment[]>>(`${issuePath(repoId, number)}/comments`, { signal }),
  createIssueComment: (repoId: string, number: number, body: string) =>
    $api<Envelope<IssueComment>>(`${issuePath(repoId, number)}/comments`, { method: 'POST', body: { body } }),
  getIssueTimeline: (repoId: string, number: number, signal?: AbortSignal) =>
    $api<Envelope<IssueTimeline>>(`${issuePath(repoId, number)}/timeline`, { signal }),
  getIssueDevelopment: (repoId: string, number: number, signal?: AbortSignal) =>
    $api<Envelope<IssueDevelopment>>(`${issuePath(repoId, number)}/development`, { signal }),
  createIssueBranch: (repoId: string, number: number, body: IssueBranchBody) =>
    $api<Envelope<IssueBranchAnswer>>(`${issuePath(repoId, number)}/branch`, { method: 'POST', body }),
  listBranches: (repoId: string, signal?: AbortSignal) =>
    $api<Envelope<RepoBranch[]>>(`${repoPath(repoId)}/branches`, { signal }),
  getIssueDependencies: (repoId: string, number: number, signal?: AbortSignal) =>
    $api<Envelope<IssueDependencies>>(`${issuePath(repoId, number)}/dependencies`, { signal }),
  addIssueDependency: (repoId: string, number: number, body: IssueDependencyBody) =>
    $api<Envelope<unknown>>(`${issuePath(repoId, number)}/dependencies`, { method: 'POST', body }),
  removeIssueDependency: (repoId: string, number: number, body: IssueDependencyBody) =>
    $api<Envelope<unknown>>(`${issuePath(repoId, number)}/dependencies`, { method: 'DELETE', body }),
  listRepoAssignees: (repoId: string, signal?: AbortSignal) =>
    $api<Envelope<RepoAssignee[]>>(`${repoPath(repoId)}/assignees`, { signal }),
  listRepoLabels: (repoId: string, signal?: AbortSignal) => $api<Envelope<RepoLabel[]>>(`${repoPath(repoId)}/labels`, { signal }),
}
