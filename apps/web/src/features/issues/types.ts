// What the issue sheets need from the board that opens them.
import type { CreateIssueBody, Issue } from '@quillbank/contract'

export interface IssueBoardColumn {
  id: number
  title: string
  default?: boolean
  issues?: readonly BoardIssue[]
}

/** The part of a board scope the sheets call. */
export interface IssueScope {
  kind: 'repo' | 'client'
  key: string
  repoId?: string
  clientId?: string
  move: (boardId: number, card: BoardIssue, columnId: number, sorting: number) => Promise<unknown>
  createIssue: (repoId: string, fields: CreateIssueBody, boardId?: number, columnId?: number) => Promise<{ placed?: boolean }>
}

/** A client repository a new issue or a blocker may come from. */
export interface IssueClientRepo {
  id: string
  full_name: string
  default_branch?: string
  project_id?: string
  role: string
}

/** An issue as a board card shows it. */
export type BoardIssue = Omit<Issue, 'created_at' | 'updated_at' | 'project_repo_id'> &
  Partial<Pick<Issue, 'created_at' | 'updated_at' | 'project_repo_id'>>

/** What the sheet tells the board about the card it opened. */
export type IssueBoardChange =
  { kind: 'patch'; key: string; patch: Partial<Issue> } | { kind: 'column'; key: string; columnId: number } | { kind: 'other' }

export interface BoardIssueContext {
  scope: IssueScope
  boardId: number
  /** Board cards carry no times. */
  card: BoardIssue
  columns: readonly IssueBoardColumn[]
  mode?: 'editable' | 'readonly'
  hold: () => () => void
  report: (change: IssueBoardChange) => void
  closed: () => void
}

export interface BoardNewIssueContext {
  scope: IssueScope
  /** Null outside a board: the issue is created without a column. */
  boardId: number | null
  role: string
  columns: readonly IssueBoardColumn[]
  repos: readonly IssueClientRepo[]
  repoUrl?: string
  created: () => void
}
