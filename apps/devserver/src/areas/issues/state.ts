// The fake Gitea's issues: plain data, so the store can save it as JSON.
import { QX_LABELS } from '@quillbank/contract'
import type {
  CiState,
  IssueDetail,
  IssuePriority,
  IssueState,
  IssueType,
  ProjectRole,
  PullState,
  RepoLabel,
  ReviewState,
} from '@quillbank/contract'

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

/** A pull request as an issue's development shows it; the pulls area keeps the pull requests. */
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
  /** Unused: the pull requests that link an issue are read from the pulls area (`PullLinks`). Kept for stored files. */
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

export const TYPE_LABEL_COLOURS: Record<string, string> = Object.fromEntries(QX_LABELS.map((l) => [l.name, l.color]))

/** A new open issue with nothing set but what is given. */
export function newIssueRec(fields: Pick<IssueRec, 'number' | 'author' | 'created_at'> & Partial<IssueRec>): IssueRec {
  return {
    title: '',
    body: '',
    state: 'open',
    type: null,
    priority: null,
    story_points: null,
    due_date: null,
    labels: [],
    assignees: [],
    updated_at: fields.created_at,
    comments: [],
    timeline: [],
    blocked_by: [],
    branches: [],
    pulls: [],
    commits: [],
    sprint: null,
    incidents: [],
    ...fields,
  }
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
export function syncKindLabels(repo: RepoIssuesRec, issue: IssueRec, labels: readonly RepoLabel[] = repo.labels): void {
  const has = (n: string) => labels.some((l) => l.name === n)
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
      if (i.blocked_by.some((d) => (d.repo_full_name || r.full_name) === repo.full_name && d.number === issue.number))
        out.push({ repo: r, issue: i })
  return out
}

/** The pull requests that work on an issue, from the pulls area. */
export type PullLinks = (repoId: string, issueNumber: number) => PullRec[]

/** The issue as the API sends it; without `detail`, as lists and board cards carry it. */
export function issueRecord(
  s: IssuesData,
  repo: RepoIssuesRec,
  issue: IssueRec,
  avatar: (login: string) => string,
  detail = true,
  labels: readonly RepoLabel[] = repo.labels,
  links: PullLinks = () => issue.pulls,
): IssueDetail {
  const pulls = links(repo.id, issue.number)
  const labelOf = (name: string) => labels.find((l) => l.name === name)
  const base = {
    number: issue.number,
    title: issue.title,
    state: issue.state,
    html_url: `${repo.html_url}/issues/${issue.number}`,
    repo_full_name: repo.full_name,
    project_repo_id: repo.id,
    project_id: repo.project_id,
    type: issue.type,
    priority: issue.priority,
    story_points: issue.story_points,
    due_date: issue.due_date,
    labels: issue.labels.map((n) => ({ name: n, color: labelOf(n)?.color ?? TYPE_LABEL_COLOURS[n] ?? 'cccccc' })),
    assignees: issue.assignees.map((login) => ({ login, avatar_url: avatar(login) })),
    created_at: issue.created_at,
    updated_at: issue.updated_at,
    blocked: isBlocked(s, repo, issue),
    sprint: issue.sprint,
    dev: {
      open_prs: pulls.filter((p) => p.state === 'open').length,
      merged_prs: pulls.filter((p) => p.state === 'merged').length,
      ci: pulls.find((p) => p.state === 'open')?.ci ?? 'none',
    },
    body: issue.body,
    author: issue.author,
  }
  return detail ? { ...base, incidents: issue.incidents } : (base as IssueDetail)
}

/**
 * What a board needs of the issues: a card by reference, and the state change of a move into or out of Done.
 * The boards area reads cards through this, so a board and the issue sheet show one issue.
 */
export function boardIssues(
  s: IssuesData,
  avatar: (login: string) => string,
  now: () => string,
  labels?: (repoId: string) => readonly RepoLabel[],
  links?: PullLinks,
) {
  const at = (ref: { repo_id: string; number: number }) => {
    const repo = findRepo(s, ref.repo_id)
    const issue = repo ? findIssue(repo, ref.number) : undefined
    return repo && issue ? { repo, issue } : undefined
  }
  return {
    card(ref: { repo_id: string; number: number }) {
      const found = at(ref)
      if (!found) return undefined
      const {
        body: _body,
        author: _author,
        project_repo_id: _repo,
        incidents: _incidents,
        ...card
      } = issueRecord(s, found.repo, found.issue, avatar, false, labels?.(found.repo.id), links)
      return card
    },
    setState(ref: { repo_id: string; number: number }, state: IssueState) {
      const found = at(ref)
      if (!found || found.issue.state === state) return
      found.issue.timeline.push({ type: state === 'closed' ? 'closed' : 'reopened', actor: null, detail: '', at: now() })
      found.issue.state = state
      found.issue.updated_at = now()
    },
  }
}

/** The labels of a repository, for the boards area's label routes. */
export const repoLabels = (s: IssuesData, repoId: string): RepoLabel[] => findRepo(s, repoId)?.labels ?? []

export function addRepoLabels(s: IssuesData, repoId: string, labels: readonly { name: string; color: string }[]): void {
  const repo = findRepo(s, repoId)
  if (!repo) return
  for (const l of labels)
    if (!repo.labels.some((x) => x.name === l.name))
      repo.labels.push({ id: s.next_label_id++, name: l.name, color: l.color.replace(/^#/, '') })
}
