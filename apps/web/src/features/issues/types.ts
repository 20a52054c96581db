// What the issue sheets need from the board that opens them.
import type { CreatedIssue, Issue } from '@quillbank/contract'

export interface IssueBoardColumn {
  id: number
  title: string
  default?: boolean
  issues?: Issue[]
}

/** The part of a board scope the sheets call. */
export interface IssueScope {
  kind: 'repo' | 'client'
  key: string
  repoId?: string
  clientId?: string
  move: (boardId: number, card: Issue, columnId: number, sorting: number) => Promise<unknown>
  createIssue: (
    repoId: string,
    fields: Record<string, unknown>,
    boardId?: number,
    columnId?: number,
  ) => Promise<CreatedIssue & { placed?: boolean }>
}

/** A client repository a new issue or a blocker may come from. */
export interface IssueClientRepo {
  id: string
  full_name: string
  default_branch?: string
  project_id?: string
  role: string
}

/** What the sheet tells the board about the card it opened. */
export type IssueBoardChange =
  { kind: 'patch'; key: string; patch: Partial<Issue> } | { kind: 'column'; key: string; columnId: number } | { kind: 'other' }

export interface BoardIssueContext {
  scope: IssueScope
  boardId: number
  card: Issue
  columns: readonly IssueBoardColumn[]
  mode?: 'editable' | 'readonly'
  hold: () => () => void
  report: (change: IssueBoardChange) => void
  closed: () => void
}

export interface BoardNewIssueContext {
  scope: IssueScope
  boardId: number
  role: string
  columns: readonly IssueBoardColumn[]
  repos: readonly IssueClientRepo[]
  repoUrl?: string
  created: () => void
}
