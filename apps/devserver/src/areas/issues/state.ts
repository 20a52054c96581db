// The fake Gitea's issues: plain data, so the store can save it as JSON.
import type { IssuePriority, IssueState, IssueType, ProjectRole, PullState, ReviewState, CiState, RepoLabel } from '@quillbank/contract'

export interface CommentRec {
  id: number
  body: string
  author: { id: number; login: string }
  created_at: string
  updated_at: string
}

export interface TimelineRec {
  type: string
  actor: string | null
  detail: string
  at: string
}

export interface DependencyRec {
  repo_full_name: string
  number: number
}

export interface PullRec {
  number: number
  title: string
  state: PullState
  draft: boolean
  review: ReviewState
  ci: CiState
}

export interface CommitRec {
  sha: string
  message: string
  author: string
  date: string
}

export interface IssueRec {
  number: number
  title: string
  body: string
  state: IssueState
  type: IssueType | null
  priority: IssuePriority | null
  story_points: number | null
  due_date: string | null
  /** Label names. */
  labels: string[]
  assignees: string[]
  author: { id: number; login: string }
  created_at: string
  updated_at: string
  comments: CommentRec[]
  timeline: TimelineRec[]
  blocked_by: DependencyRec[]
  branches: string[]
  pulls: PullRec[]
  commits: CommitRec[]
  sprint: { id: string; name: string } | null
  incidents: { id: string; state: string; kind: string; cause: string; started_at: string }[]
}

export interface AttachmentRec {
  id: string
  repo_id: string
  name: string
  type: string
  /** Base64. */
  data: string
  size: number
}

export interface RepoIssuesRec {
  /** The project repo id. */
  id: string
  project_id: string
  full_name: string
  html_url: string
  default_branch: string
  labels: RepoLabel[]
  /** Gitea logins that can be assigned. */
  assignees: { login: string; avatar_url: string }[]
  branches: string[]
  issues: IssueRec[]
  next_number: number
}

/** The area's slice of the store. */
export interface IssuesState {
  issues: IssuesData
}

export interface IssuesData {
  repos: RepoIssuesRec[]
  attachments: AttachmentRec[]
  next_comment_id: number
  next_label_id: number
}

export const issuesState = (): IssuesState => ({ issues: { repos: [], attachments: [], next_comment_id: 1, next_label_id: 1 } })

/** Who is calling, on one repository. */
export interface Caller {
  login: string
  gitea_id: number | null
  role: ProjectRole
  /** projects.issues and a connected Gitea account. */
  can_write: boolean
}

export const TYPE_LABEL_COLOURS: Record<string, string> = {
  'type/bug': 'ee0701',
  'type/feature': '0e8a16',
  'type/task': '1d76db',
  'type/chore': 'cccccc',
  'priority/low': 'c2e0c6',
  'priority/medium': 'fbca04',
  'priority/high': 'f9a03f',
  'priority/urgent': 'b60205',
}

export function findRepo(s: IssuesData, repoId: string): RepoIssuesRec | undefined {
  return s.repos.find((r) => r.id === repoId)
}

export function findRepoByName(s: IssuesData, fullName: string): RepoIssuesRec | undefined {
  return s.repos.find((r) => r.full_name === fullName)
}

export function findIssue(repo: RepoIssuesRec, number: number): IssueRec | undefined {
  return repo.issues.find((i) => i.number === number)
}

/** Type and priority labels are kept in step with the fields. */
export function syncKindLabels(repo: RepoIssuesRec, issue: IssueRec): void {
  const has = (n: string) => repo.labels.some((l) => l.name === n)
  issue.labels = issue.labels.filter((n) => !n.startsWith('type/') && !n.startsWith('priority/'))
  if (issue.type && has(`type/${issue.type}`)) issue.labels.push(`type/${issue.type}`)
  if (issue.priority && has(`priority/${issue.priority}`)) issue.labels.push(`priority/${issue.priority}`)
}

/** Open blockers, looked up across repositories. */
export function isBlocked(s: IssuesData, repo: RepoIssuesRec, issue: IssueRec): boolean {
  return issue.blocked_by.some((d) => {
    const r = d.repo_full_name ? findRepoByName(s, d.repo_full_name) : repo
    return r ? findIssue(r, d.number)?.state === 'open' : false
  })
}

export function blocksOf(s: IssuesData, repo: RepoIssuesRec, issue: IssueRec): { repo: RepoIssuesRec; issue: IssueRec }[] {
  const out: { repo: RepoIssuesRec; issue: IssueRec }[] = []
  for (const r of s.repos)
    for (const i of r.issues)
      if (i.blocked_by.some((d) => (d.repo_full_name || r.full_name) === repo.full_name && d.number === issue.number)) out.push({ repo: r, issue: i })
  return out
}
