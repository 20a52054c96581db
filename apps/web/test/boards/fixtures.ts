import type { Board, BoardCard, BoardColumn } from '@quillbank/contract'

export function card(number: number, over: Partial<BoardCard> = {}): BoardCard {
  return {
    number,
    title: `Issue ${number}`,
    state: 'open',
    html_url: `https://gitea.test/acme/web/issues/${number}`,
    repo_full_name: 'acme/web',
    type: 'task',
    priority: null,
    labels: [],
    assignees: [],
    due_date: null,
    blocked: false,
    story_points: null,
    sprint: null,
    dev: { open_prs: 0, merged_prs: 0, ci: 'none' },
    ...over,
  }
}

export function column(id: number, issues: BoardCard[], over: Partial<BoardColumn> = {}): BoardColumn {
  return { id, title: `Col ${id}`, color: '', default: false, issues, ...over }
}

export function board(columns: BoardColumn[], over: Partial<Board> = {}): Board {
  return {
    title: 'Main',
    html_url: 'https://gitea.test/acme/web/projects/1',
    columns,
    my_role: 'dev',
    intake_column_ids: [],
    qa_column_id: null,
    sprint_column_id: null,
    on_pr_opened_column_id: null,
    on_pr_merged_column_id: null,
    auto_add_opened_issues: false,
    ...over,
  }
}

/** Card numbers per column, for comparing boards at a glance. */
export const layout = (b: Board) => b.columns.map((c) => c.issues.map((i) => i.number))
