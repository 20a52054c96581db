// The repositories namespace: a linked repository's runs, jobs, logs, workflows, branches, commits and pulls.
import { $api } from './client'
import type { CiJob, CiRun, CiWorkflow, DispatchBody, Envelope, RepoBranchInfo, RepoCommit, RepoPull } from '@quillbank/contract'

const seg = encodeURIComponent
const repo = (repoId: string) => `/project-repos/${seg(repoId)}`
const run = (repoId: string, giteaRunId: number) => `${repo(repoId)}/runs/${seg(String(giteaRunId))}`
const blank = (v: string | number | undefined) => (v === undefined || v === '' ? undefined : v)

export interface RunsQuery {
  branch?: string
  status?: string
  page?: number
}

export const reposApi = {
  listRuns: (repoId: string, q: RunsQuery = {}, signal?: AbortSignal) =>
    $api<Envelope<CiRun[]>>(`${repo(repoId)}/runs`, {
      query: { branch: blank(q.branch), status: blank(q.status), page: blank(q.page) },
      signal,
    }),
  listJobs: (repoId: string, giteaRunId: number, signal?: AbortSignal) =>
    $api<Envelope<CiJob[]>>(`${run(repoId, giteaRunId)}/jobs`, { signal }),
  getJobLog: (repoId: string, jobId: number, signal?: AbortSignal) =>
    $api<string>(`${repo(repoId)}/jobs/${seg(String(jobId))}/logs`, { responseType: 'text', signal }),
  rerunRun: (repoId: string, giteaRunId: number) =>
    $api<Envelope<unknown>>(`${run(repoId, giteaRunId)}/rerun`, { method: 'POST' }),
  rerunFailedJobs: (repoId: string, giteaRunId: number) =>
    $api<Envelope<unknown>>(`${run(repoId, giteaRunId)}/rerun-failed`, { method: 'POST' }),
  cancelRun: (repoId: string, giteaRunId: number) =>
    $api<Envelope<unknown>>(`${run(repoId, giteaRunId)}/cancel`, { method: 'POST' }),
  listWorkflows: (repoId: string, signal?: AbortSignal) => $api<Envelope<CiWorkflow[]>>(`${repo(repoId)}/workflows`, { signal }),
  dispatchWorkflow: (repoId: string, workflowKey: string, body: DispatchBody) =>
    $api<Envelope<unknown>>(`${repo(repoId)}/workflows/${seg(workflowKey)}/dispatch`, { method: 'POST', body }),
  listBranches: (repoId: string, signal?: AbortSignal) =>
    $api<Envelope<RepoBranchInfo[]>>(`${repo(repoId)}/branches`, { signal }),
  listCommits: (repoId: string, branch: string, signal?: AbortSignal) =>
    $api<Envelope<RepoCommit[]>>(`${repo(repoId)}/commits`, { query: { branch: blank(branch) }, signal }),
  listPulls: (repoId: string, state: 'open' | 'closed' | 'all', signal?: AbortSignal) =>
    $api<Envelope<RepoPull[]>>(`${repo(repoId)}/pulls`, { query: { state }, signal }),
  syncRepo: (repoId: string) => $api<Envelope<unknown>>(`${repo(repoId)}/sync`, { method: 'POST' }),
  unlinkRepo: (repoId: string) => $api<Envelope<unknown>>(repo(repoId), { method: 'DELETE' }),
}
