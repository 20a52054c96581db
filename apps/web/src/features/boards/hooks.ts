// Where the board hands off to the issue sheets. Until the issues area registers its sheets, cards open the
// issue in Gitea and "New issue" opens Gitea's new-issue page.
import { ref, type Ref } from 'vue'
import type { BoardCard, BoardColumn, ProjectRole } from '@quillbank/contract'
import type { ClientRepo } from './boardRules'
import { safeHref } from './boardRules'
import type { BoardScope } from './scope'

/** What the issue sheet reports back to the board. */
export type BoardIssueChange =
  | { kind: 'patch'; key: string; patch: Partial<BoardCard> }
  | { kind: 'column'; key: string; columnId: number }
  | { kind: 'other' }

export interface OpenIssueContext {
  scope: BoardScope
  boardId: number
  card: BoardCard
  columns: readonly BoardColumn[]
  /** QA on a board with a QA column: editable inside it, read-only elsewhere. */
  mode?: 'editable' | 'readonly'
  /** The board's hold, so the sheet's optimistic changes survive polls. */
  hold: () => () => void
  report: (change: BoardIssueChange) => void
  /** Call when the sheet closes: the board restores its scroll position. */
  closed: () => void
}

export interface NewIssueContext {
  scope: BoardScope
  boardId: number
  role: ProjectRole
  /** The add-target columns (one when a column's own add button was used). */
  columns: readonly BoardColumn[]
  /** Client boards: the repositories the caller may write to. */
  repos: readonly ClientRepo[]
  repoUrl: string
  created: () => void
}

export interface BoardIssueHooks {
  openIssue(ctx: OpenIssueContext): void
  openNewIssue(ctx: NewIssueContext): void
  /** The active sprint of a project (repo scope) and a client, or null. */
  useActiveSprint(
    projectId: () => string | undefined,
    clientId: () => string | undefined,
  ): Ref<{ id: string; name: string } | null>
}

function openExternal(url: string | null | undefined) {
  const href = safeHref(url)
  if (href) window.open(href, '_blank', 'noopener,noreferrer')
}

const fallback: BoardIssueHooks = {
  openIssue: (ctx) => {
    openExternal(ctx.card.html_url)
    ctx.closed()
  },
  openNewIssue: (ctx) => {
    const base = ctx.repos[0]?.html_url || ctx.repoUrl
    if (base) openExternal(`${base.replace(/\/+$/, '')}/issues/new`)
  },
  useActiveSprint: () => ref(null),
}

let hooks: BoardIssueHooks = fallback

/** The issues and sprints areas plug their sheets and sprint query in here; missing parts keep the fallback. */
export function setBoardIssueHooks(next: Partial<BoardIssueHooks>): void {
  hooks = { ...hooks, ...next }
}

export const boardIssueHooks = (): BoardIssueHooks => hooks
