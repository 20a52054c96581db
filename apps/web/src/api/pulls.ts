// The pull request endpoints of a project repository.
import { $api } from './client'
import type {
  CreatePullReviewBody,
  Envelope,
  MergePullBody,
  PullCommit,
  PullFiles,
  PullRequest,
  PullReview,
  PullReviewersBody,
} from '@quillbank/contract'

const pullPath = (repoId: string, number: number) => `/project-repos/${encodeURIComponent(repoId)}/pulls/${number}`

export const pullsApi = {
  getPull: (repoId: string, number: number, signal?: AbortSignal) =>
    $api<Envelope<PullRequest>>(pullPath(repoId, number), { signal }),
  getPullFiles: (repoId: string, number: number, signal?: AbortSignal) =>
    $api<Envelope<PullFiles>>(`${pullPath(repoId, number)}/files`, { signal }),
  getPullCommits: (repoId: string, number: number, signal?: AbortSignal) =>
    $api<Envelope<PullCommit[]>>(`${pullPath(repoId, number)}/commits`, { signal }),
  mergePull: (repoId: string, number: number, body: MergePullBody) =>
    $api<Envelope<unknown>>(`${pullPath(repoId, number)}/merge`, { method: 'POST', body }),
  setPullReviewers: (repoId: string, number: number, body: PullReviewersBody) =>
    $api<Envelope<PullRequest>>(`${pullPath(repoId, number)}/reviewers`, { method: 'POST', body }),
  createPullReview: (repoId: string, number: number, body: CreatePullReviewBody) =>
    $api<Envelope<PullReview>>(`${pullPath(repoId, number)}/reviews`, { method: 'POST', body }),
}
