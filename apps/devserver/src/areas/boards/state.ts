// Gitea project boards in the fake Gitea: columns in order, card order per column, per-board settings.
// Cards are issue references; what a card shows is read from the issue itself, so every screen agrees.
import type { Board, BoardCard, BoardColumn, BoardListEntry, BoardTemplate, ProjectRole } from '@quillbank/contract'

export interface CardRef {
  /** Project repository id. */
  repo_id: string
  number: number
}

export interface BoardColumnRec {
  id: number
  title: string
  color: string
  default: boolean
  cards: CardRef[]
}

export type BoardOwner = { kind: 'repo'; repo_id: string } | { kind: 'client'; client_id: string }

export interface BoardRec {
  id: number
  owner: BoardOwner
  title: string
  html_url: string
  columns: BoardColumnRec[]
  intake_column_ids: number[]
  qa_column_id: number | null
  sprint_column_id: number | null
  on_pr_opened_column_id: number | null
  on_pr_merged_column_id: number | null
  auto_add_opened_issues: boolean
}

export interface BoardsState {
  boards: BoardRec[]
  /** Ids of boards and columns come from one counter, as in Gitea. */
  board_next_id: number
  /** The bot account exists, so pull-request automation is available. */
  board_bot: boolean
}

/** What the boards area needs of the issues model. */
export interface BoardIssues {
  card(ref: CardRef): Omit<BoardCard, 'project_repo_id' | 'my_role'> | undefined
  setState(ref: CardRef, state: 'open' | 'closed'): void
}

export class BoardError extends Error {
  constructor(
    readonly status: number,
    readonly code: string,
    message: string,
  ) {
    super(message)
  }
}

export const emptyBoards = (): BoardsState => ({ boards: [], board_next_id: 1, board_bot: true })

export const TEMPLATE_COLUMNS: Record<BoardTemplate, string[]> = {
  scrum: ['Backlog', 'Sprint Backlog', 'In Progress', 'In Review', 'QA', 'Done'],
  kanban: ['Backlog', 'To Do', 'In Progress', 'In Review', 'Done'],
}
const TEMPLATE_COLORS = ['#6b7280', '#3b82f6', '#f59e0b', '#8b5cf6', '#ec4899', '#10b981']

const nextId = (s: BoardsState) => s.board_next_id++
const sameRef = (a: CardRef, b: CardRef) => a.repo_id === b.repo_id && a.number === b.number
const ownerMatches = (b: BoardRec, owner: BoardOwner) =>
  owner.kind === 'repo'
    ? b.owner.kind === 'repo' && b.owner.repo_id === owner.repo_id
    : b.owner.kind === 'client' && b.owner.client_id === owner.client_id

export function listBoards(s: BoardsState, owner: BoardOwner): BoardListEntry[] {
  return s.boards.filter((b) => ownerMatches(b, owner)).map((b) => ({ id: b.id, title: b.title }))
}

export function findBoard(s: BoardsState, owner: BoardOwner, id: number): BoardRec {
  const b = s.boards.find((x) => x.id === id && ownerMatches(x, owner))
  if (!b) throw new BoardError(404, 'not_found', 'Board not found.')
  return b
}

export function createBoard(
  s: BoardsState,
  owner: BoardOwner,
  title: string,
  template: BoardTemplate,
  htmlBase: string,
): BoardRec {
  const id = nextId(s)
  const columns = TEMPLATE_COLUMNS[template].map((t, i) => ({
    id: nextId(s),
    title: t,
    color: TEMPLATE_COLORS[i % TEMPLATE_COLORS.length]!,
    default: i === 0,
    cards: [],
  }))
  const board: BoardRec = {
    id,
    owner,
    title,
    html_url: `${htmlBase.replace(/\/+$/, '')}/projects/${id}`,
    columns,
    intake_column_ids: [],
    qa_column_id: template === 'scrum' ? (columns.find((c) => c.title === 'QA')?.id ?? null) : null,
    sprint_column_id: template === 'scrum' ? (columns.find((c) => c.title === 'Sprint Backlog')?.id ?? null) : null,
    on_pr_opened_column_id: null,
    on_pr_merged_column_id: null,
    auto_add_opened_issues: false,
  }
  s.boards.push(board)
  return board
}

export function deleteBoard(s: BoardsState, owner: BoardOwner, id: number): void {
  const b = findBoard(s, owner, id)
  s.boards = s.boards.filter((x) => x !== b)
}

/** The board as the API answers it: cards drawn from the issues, unknown issues left out. */
export function boardView(
  b: BoardRec,
  issues: BoardIssues,
  role: ProjectRole | undefined,
  cardRole: (ref: CardRef) => ProjectRole | undefined,
  automation = true,
): Board {
  const columns: BoardColumn[] = b.columns.map((c) => ({
    id: c.id,
    title: c.title,
    color: c.color,
    default: c.default,
    issues: c.cards.flatMap((ref) => {
      const card = issues.card(ref)
      if (!card) return []
      if (b.owner.kind === 'repo') return [card]
      const r = cardRole(ref)
      return [{ ...card, project_repo_id: ref.repo_id, ...(r ? { my_role: r } : {}) }]
    }),
  }))
  return {
    title: b.title,
    html_url: b.html_url,
    columns,
    ...(role ? { my_role: role } : {}),
    intake_column_ids: [...b.intake_column_ids],
    qa_column_id: b.qa_column_id,
    sprint_column_id: b.sprint_column_id,
    automation_available: automation,
    on_pr_opened_column_id: b.on_pr_opened_column_id,
    on_pr_merged_column_id: b.on_pr_merged_column_id,
    auto_add_opened_issues: b.auto_add_opened_issues,
  }
}

function column(b: BoardRec, id: number): BoardColumnRec {
  const c = b.columns.find((x) => x.id === id)
  if (!c) throw new BoardError(404, 'not_found', 'Column not found.')
  return c
}

const isDone = (c: BoardColumnRec) => c.title.trim().toLowerCase() === 'done'

/**
 * Moves a card to `sorting` in the target column. Only developers move any card; QA moves cards only within the QA
 * column. Entering the Done column closes the issue and leaving it reopens it, as the bot does.
 */
export function moveCard(
  b: BoardRec,
  ref: CardRef,
  columnId: number,
  sorting: number,
  role: ProjectRole,
  issues: BoardIssues,
): void {
  if (!Number.isInteger(sorting) || sorting < 0)
    throw new BoardError(400, 'validation_failed', 'sorting: must be a whole number from 0')
  const target = column(b, columnId)
  const from = b.columns.find((c) => c.cards.some((r) => sameRef(r, ref)))
  if (!from && !issues.card(ref)) throw new BoardError(404, 'not_found', 'Issue not found.')
  if (role !== 'dev') {
    // QA works on the cards in the QA column, wherever it then sends them.
    const qaOnly = role === 'qa' && b.qa_column_id !== null && from?.id === b.qa_column_id
    if (!qaOnly)
      throw role === 'qa' && b.qa_column_id !== null
        ? new BoardError(403, 'qa_column_only', 'QA can only work on issues in the QA column.')
        : new BoardError(403, 'move_not_allowed', 'Only developers can move cards.')
  }
  if (from) from.cards = from.cards.filter((r) => !sameRef(r, ref))
  target.cards.splice(Math.min(sorting, target.cards.length), 0, { repo_id: ref.repo_id, number: ref.number })
  if (from !== target) {
    if (isDone(target)) issues.setState(ref, 'closed')
    else if (from && isDone(from)) issues.setState(ref, 'open')
  }
}

/** Puts a new issue into a column at its end (intake for non-developers). */
export function placeCard(b: BoardRec, ref: CardRef, columnId: number, role: ProjectRole): void {
  const target = column(b, columnId)
  const allowed =
    role === 'dev' ||
    (role === 'qa' && b.qa_column_id === columnId) ||
    (role !== 'read' && b.intake_column_ids.includes(columnId))
  if (!allowed) throw new BoardError(403, 'column_not_allowed', 'You can only add issues to intake columns.')
  for (const c of b.columns) c.cards = c.cards.filter((r) => !sameRef(r, ref))
  target.cards.push({ ...ref })
}

const HEX = /^#?[0-9a-fA-F]{6}$/

function checkTitle(title: unknown): string {
  const t = typeof title === 'string' ? title.trim() : ''
  if (!t) throw new BoardError(400, 'validation_failed', 'title: is required')
  if (t.length > 100) throw new BoardError(400, 'validation_failed', 'title: at most 100 characters')
  return t
}

function checkColor(color: unknown): string {
  if (color === undefined || color === '') return ''
  if (typeof color !== 'string' || !HEX.test(color))
    throw new BoardError(400, 'validation_failed', 'color: must be a hex colour like #3b82f6')
  return color.startsWith('#') ? color.toLowerCase() : `#${color.toLowerCase()}`
}

export function createColumn(s: BoardsState, b: BoardRec, body: { title?: unknown; color?: unknown }): BoardColumnRec {
  const col: BoardColumnRec = {
    id: nextId(s),
    title: checkTitle(body.title),
    color: checkColor(body.color),
    default: b.columns.length === 0,
    cards: [],
  }
  b.columns.push(col)
  return col
}

export function updateColumn(b: BoardRec, columnId: number, patch: { title?: unknown; color?: unknown }): BoardColumnRec {
  const c = column(b, columnId)
  if (patch.title !== undefined) c.title = checkTitle(patch.title)
  if (patch.color !== undefined) c.color = checkColor(patch.color)
  return c
}

/** The column's cards go to the default column; the default column itself cannot go. */
export function deleteColumn(b: BoardRec, columnId: number): void {
  const c = column(b, columnId)
  if (c.default) throw new BoardError(409, 'gitea_conflict', 'The default column cannot be deleted.')
  const def = b.columns.find((x) => x.default)
  if (def) def.cards.push(...c.cards)
  b.columns = b.columns.filter((x) => x !== c)
  const gone = (id: number | null) => (id === columnId ? null : id)
  b.intake_column_ids = b.intake_column_ids.filter((id) => id !== columnId)
  b.qa_column_id = gone(b.qa_column_id)
  b.sprint_column_id = gone(b.sprint_column_id)
  b.on_pr_opened_column_id = gone(b.on_pr_opened_column_id)
  b.on_pr_merged_column_id = gone(b.on_pr_merged_column_id)
}

export function orderColumns(b: BoardRec, ids: unknown): void {
  const list = Array.isArray(ids) ? ids.map(Number) : []
  const current = b.columns.map((c) => c.id)
  const same = list.length === current.length && new Set(list).size === list.length && list.every((id) => current.includes(id))
  if (!same) throw new BoardError(400, 'validation_failed', 'column_ids: must list every column of the board once')
  b.columns = list.map((id) => b.columns.find((c) => c.id === id)!)
}

export function setDefaultColumn(b: BoardRec, columnId: number): void {
  column(b, columnId)
  for (const c of b.columns) c.default = c.id === columnId
}

const columnOrNull = (b: BoardRec, v: unknown, field: string): number | null => {
  if (v === null) return null
  if (typeof v !== 'number' || !b.columns.some((c) => c.id === v))
    throw new BoardError(400, 'validation_failed', `${field}: not a column of this board`)
  return v
}

/** Automation fields need a developer; the QA and sprint columns too. Fields left out stay as they are. */
export function putSettings(b: BoardRec, body: Record<string, unknown>, role: ProjectRole): void {
  const ids = body['intake_column_ids']
  if (!Array.isArray(ids) || ids.some((id) => typeof id !== 'number' || !b.columns.some((c) => c.id === id)))
    throw new BoardError(400, 'validation_failed', 'intake_column_ids: must be columns of this board')
  const has = (k: string) => Object.hasOwn(body, k)
  const privileged = [
    'qa_column_id',
    'sprint_column_id',
    'on_pr_opened_column_id',
    'on_pr_merged_column_id',
    'auto_add_opened_issues',
  ]
  if (role !== 'dev' && privileged.some(has))
    throw new BoardError(403, 'move_not_allowed', 'Only developers can change these settings.')
  b.intake_column_ids = [...new Set(ids as number[])]
  if (has('qa_column_id')) b.qa_column_id = columnOrNull(b, body['qa_column_id'], 'qa_column_id')
  if (has('sprint_column_id')) b.sprint_column_id = columnOrNull(b, body['sprint_column_id'], 'sprint_column_id')
  if (has('on_pr_opened_column_id'))
    b.on_pr_opened_column_id = columnOrNull(b, body['on_pr_opened_column_id'], 'on_pr_opened_column_id')
  if (has('on_pr_merged_column_id'))
    b.on_pr_merged_column_id = columnOrNull(b, body['on_pr_merged_column_id'], 'on_pr_merged_column_id')
  if (has('auto_add_opened_issues')) {
    const v = body['auto_add_opened_issues']
    if (typeof v !== 'boolean') throw new BoardError(400, 'validation_failed', 'auto_add_opened_issues: must be true or false')
    if (v && !b.columns.some((c) => c.default))
      throw new BoardError(400, 'validation_failed', 'auto_add_opened_issues: the board has no default column')
    b.auto_add_opened_issues = v
  }
}

/** The board (if any) and column a card sits in. */
export function cardColumn(s: BoardsState, ref: CardRef): { board: BoardRec; column: BoardColumnRec } | null {
  for (const board of s.boards)
    for (const c of board.columns) if (c.cards.some((r) => sameRef(r, ref))) return { board, column: c }
  return null
}
