import type { CiState, Issue, IssuePriority, IssueState, IssueType } from './work'

// Repository labels (`RepoLabel`) are the boards' record.

// The single issue and what hangs off it: comments, timeline, development, dependencies, attachments, markdown.

/** `GET /project-repos/{repoId}/issues/{number}`: the listed issue plus its body, author and incidents. */
export interface IssueDetail extends Issue {
  body: string
  author: { id: number; login: string }
  incidents?: IssueIncident[]
}

export interface IssueIncident {
  id: string
  state: 'open' | 'resolved' | (string & {})
  kind: string
  cause: string
  started_at: string
}

export interface IssueComment {
  id: number
  body: string
  author: { id: number; login: string }
  created_at: string
  updated_at: string
}

export interface IssueTimelineEvent {
  type: string
  actor?: { login: string }
  detail: string
  at: string
}

export interface IssueTimeline {
  items: IssueTimelineEvent[]
}

export type PullState = 'open' | 'merged' | 'closed'
export type ReviewState = 'approved' | 'changes_requested' | 'pending' | 'none'

export interface IssueDevelopment {
  branches: { name: string; html_url: string }[]
  pull_requests: {
    number: number
    title: string
    html_url: string
    state: PullState | (string & {})
    draft: boolean
    review: ReviewState | (string & {})
    ci: CiState | (string & {})
  }[]
  commits: { sha: string; message: string; author: string; date: string; html_url: string }[]
}

export interface IssueDependencyRef {
  number: number
  title: string
  state: IssueState
  html_url: string
  repo_full_name: string
}

export interface IssueDependencies {
  blocked_by: IssueDependencyRef[]
  blocks: IssueDependencyRef[]
}

/** Body of adding or removing a blocker; the repository only when it is another one. */
export interface IssueDependencyBody {
  issue_number: number
  repo_full_name?: string
}

export interface IssueBranchBody {
  name: string
  base?: string
}

export interface IssueBranchAnswer {
  name: string
  /** The branch was linked to the issue. */
  ref_set: boolean
}

export interface RepoBranch {
  name: string
}

export interface RepoAssignee {
  login: string
  avatar_url?: string
}

export interface CreateIssueBody {
  title: string
  body?: string
  assignees?: string[]
  labels?: number[]
  type?: IssueType
  priority?: IssuePriority
  story_points?: number
  due_date?: string
  /** With `column_id`: the board column the new issue is placed in. */
  board_id?: number
  column_id?: number
}

/** Reply of creating an issue: `placed` false when it could not be put on the board. */
export type CreatedIssue = IssueDetail & { placed?: boolean }

export interface UpdateIssueBody {
  title?: string
  body?: string
  state?: IssueState
  assignees?: string[]
  labels?: number[]
  type?: IssueType | null
  priority?: IssuePriority | null
  story_points?: number | null
  /** YYYY-MM-DD, or null to clear. */
  due_date?: string | null
}

export interface RenderMarkdownBody {
  texts: string[]
}

/** Reply `data` of rendering: HTML in the order of the texts. */
export interface RenderedMarkdown {
  html: string[]
}

/** Reply `data` of an attachment upload. */
export interface UploadedAttachment {
  name: string
  url: string
}
