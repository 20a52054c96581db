// Opening the issue sheet from anywhere (Home, My work, the inbox, the command palette): one sheet for the app.
import { shallowRef } from 'vue'
import type { Issue } from '@quillbank/contract'
import type { BoardIssueContext, BoardNewIssueContext } from './types'

export interface OpenIssueRequest {
  repoId: string
  /** The issue as listed; the sheet loads the rest. */
  issue: Issue
  projectId?: string | null
  myRole?: string | null
  defaultBranch?: string | null
  clientId?: string | null
  /** Told of the sheet's field changes, so the list that opened it can show them at once. */
  onPatched?: (number: number, fields: Partial<Issue>) => void
  /** Told of any other change (comments, moves, blockers). */
  onChanged?: () => void
}

export const openedIssue = shallowRef<OpenIssueRequest | null>(null)
export const boardIssue = shallowRef<BoardIssueContext | null>(null)
export const boardNewIssue = shallowRef<BoardNewIssueContext | null>(null)

export function openIssue(request: OpenIssueRequest): void {
  boardIssue.value = null
  openedIssue.value = request
}

export function closeIssue(): void {
  openedIssue.value = null
}

/** Opens the app's new-issue sheet: from a board, a project's overview or "New". */
export function openNewIssue(ctx: BoardNewIssueContext): void {
  boardNewIssue.value = ctx
}

/** How a board opens its cards and files new issues through the app's sheets. */
export const issueBoardHooks = {
  openIssue(ctx: BoardIssueContext): void {
    openedIssue.value = null
    boardIssue.value = ctx
  },
  openNewIssue,
}

/** A listed issue from the little that a link or a work row knows. */
export function issueStub(fields: Partial<Issue> & Pick<Issue, 'number' | 'repo_full_name'>): Issue {
  return {
    title: `#${fields.number}`,
    state: 'open',
    html_url: '',
    project_repo_id: '',
    type: null,
    priority: null,
    story_points: null,
    due_date: null,
    labels: [],
    assignees: [],
    created_at: '',
    updated_at: '',
    blocked: false,
    sprint: null,
    dev: { open_prs: 0, merged_prs: 0, ci: 'none' },
    ...fields,
  }
}

/** `?issue=<repoId>:<number>` as a request, or null. */
export function parseIssueParam(value: unknown): { repoId: string; number: number } | null {
  if (typeof value !== 'string') return null
  const m = /^([^:]+):(\d+)$/.exec(value)
  return m ? { repoId: m[1], number: Number(m[2]) } : null
}
