// What the issue sheets need from the board that opens them.
import type { CreatedIssue, CreateIssueBody, Issue } from '@quillbank/contract'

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
  clientId?: string
  move: (boardId: number | string, card: Issue, columnId: number, sorting?: number) => Promise<unknown>
  createIssue: (repoId: string, fields: CreateIssueBody, boardId: number | string | null, columnId: number | null) => Promise<CreatedIssue>
}
