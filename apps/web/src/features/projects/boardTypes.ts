// The parts of a board the project space reads (the overview's columns, the default-board choice).
import type { Issue } from '@quillbank/contract'

export interface BoardListEntry {
  id: number
  title: string
}

export type BoardCardSummary = Pick<Issue, 'number' | 'title' | 'state' | 'repo_full_name' | 'assignees'> &
  Partial<Pick<Issue, 'project_repo_id'>>

export interface BoardColumnSummary {
  id: number
  title: string
  /** Hex with or without "#", may be empty. */
  color: string
  issues: BoardCardSummary[]
}

export interface BoardDetail {
  title: string
  html_url: string
  columns: BoardColumnSummary[]
}
