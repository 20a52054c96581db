import type { ProjectRole } from './project'
import type { CiState, IssueState } from './work'

// Gitea project boards as the server sends them: columns in board order, cards in card order.

/** Element of `GET /project-repos/{repoId}/boards` and `GET /clients/{clientId}/boards`. */
export interface BoardListEntry {
  id: number
  title: string
}

/** An issue as a board shows it. Its key is `repo_full_name` + "#" + `number`. */
export interface BoardCard {
  number: number
  title: string
  state: IssueState
  html_url: string
  repo_full_name: string
  /** Client boards: the card's project repository. */
  project_repo_id?: string
  /** Client boards: the caller's role in the card's project. */
  my_role?: ProjectRole
  type: string | null
  priority: string | null
  labels: { name: string; color: string }[]
  assignees: { login: string; avatar_url: string }[]
  due_date: string | null
  blocked: boolean
  story_points: number | null
  sprint: { id: string; name: string } | null
  dev: { open_prs: number; merged_prs: number; ci: CiState | (string & {}) }
}

export interface BoardColumn {
  id: number
  title: string
  /** Hex with or without "#"; may be empty. */
  color: string
  /** The column new issues land in. */
  default: boolean
  issues: BoardCard[]
}

/** Reply `data` of `GET .../boards/{boardId}`. */
export interface Board {
  title: string
  html_url: string
  columns: BoardColumn[]
  /** Missing means `read`. */
  my_role?: ProjectRole
  intake_column_ids: number[]
  qa_column_id: number | null
  sprint_column_id: number | null
  /** False when the bot account is missing; missing counts as true. */
  automation_available?: boolean
  on_pr_opened_column_id: number | null
  on_pr_merged_column_id: number | null
  auto_add_opened_issues: boolean
}

/** Body of `POST .../boards/{boardId}/move`; client boards add `project_repo_id`. */
export interface BoardMoveBody {
  project_repo_id?: string
  issue_number: number
  column_id: number
  /** Zero-based index of the card in the target column after the move. */
  sorting: number
}

export interface BoardColumnPatch {
  title?: string
  color?: string
}

export interface BoardAutomationFields {
  on_pr_opened_column_id: number | null
  on_pr_merged_column_id: number | null
  auto_add_opened_issues: boolean
}

export interface BoardRoleFields {
  qa_column_id: number | null
  sprint_column_id: number | null
}

/** Body of `PUT .../boards/{boardId}/settings`: the automation and role fields only when the caller may send them. */
export type BoardSettingsBody = { intake_column_ids: number[] } & Partial<BoardAutomationFields> & Partial<BoardRoleFields>

export type BoardTemplate = 'scrum' | 'kanban'

/** Body of `POST /project-repos/{repoId}/boards`. */
export interface CreateRepoBoardBody {
  title: string
  template: BoardTemplate
}

/** Reply `data` of `GET /project-repos/{repoId}/labels/qx-status`. */
export interface QxLabelStatus {
  missing: { name: string }[]
}

/** Element of `GET /project-repos/{repoId}/labels`. */
export interface RepoLabel {
  id: number
  name: string
  color: string
}
