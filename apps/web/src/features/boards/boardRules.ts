// Who may do what on a board, and the texts that depend on counts: plain functions so they are tested by tables.
import type {
  Board,
  BoardAutomationFields,
  BoardCard,
  BoardColumn,
  BoardColumnPatch,
  BoardRoleFields,
  BoardSettingsBody,
  Project,
  ProjectRole,
} from '@quillbank/contract'
import { isQxLabel } from '@quillbank/contract'
import { addDays, datePart, formatDue } from '@/features/work'

export type ScopeKind = 'repo' | 'client'

/** A repository linked to one of a client's projects, with the caller's role in that project. */
export interface ClientRepo {
  id: string
  full_name: string
  default_branch: string
  html_url: string
  project_id: string
  role: ProjectRole
}

/** One entry per linked repository of the client's projects. */
export function flattenClientRepos(projects: readonly Pick<Project, 'id' | 'my_role' | 'repos'>[]): ClientRepo[] {
  return projects.flatMap((p) =>
    (p.repos ?? []).map((r) => ({
      id: r.id,
      full_name: r.full_name,
      default_branch: r.default_branch,
      html_url: r.html_url,
      project_id: p.id,
      role: p.my_role ?? 'read',
    })),
  )
}

/** The caller's role on the whole board; a client board without its own role takes it from the client's repositories. */
export function boardRole(
  kind: ScopeKind,
  board: Pick<Board, 'my_role'> | null | undefined,
  repos: readonly Pick<ClientRepo, 'role'>[] = [],
): ProjectRole {
  if (board?.my_role) return board.my_role
  if (kind === 'repo') return 'read'
  if (repos.length === 0) return 'read'
  if (repos.every((r) => r.role === 'dev')) return 'dev'
  const other = repos.find((r) => r.role !== 'dev' && r.role !== 'read')
  if (other) return other.role
  return repos.some((r) => r.role === 'dev') ? 'qa' : 'read'
}

/** The client repository a card belongs to: by project repo id, then by full name. */
export function cardRepo(
  card: Pick<BoardCard, 'project_repo_id' | 'repo_full_name'>,
  repos: readonly ClientRepo[],
): ClientRepo | undefined {
  return (
    (card.project_repo_id ? repos.find((r) => r.id === card.project_repo_id) : undefined) ??
    repos.find((r) => r.full_name === card.repo_full_name)
  )
}

export function cardRole(
  kind: ScopeKind,
  role: ProjectRole,
  card: Pick<BoardCard, 'my_role' | 'project_repo_id' | 'repo_full_name'>,
  repos: readonly ClientRepo[] = [],
): ProjectRole {
  if (kind === 'repo') return role
  return card.my_role ?? cardRepo(card, repos)?.role ?? 'read'
}

export interface BoardRights {
  /** The caller's `canWriteIssues`. */
  write: boolean
  role: ProjectRole
}

/** Move any card and act on columns. */
export const canManage = (r: BoardRights) => r.write && r.role === 'dev'

/** QA works only inside the QA column. */
export const qaRuleApplies = (board: Pick<Board, 'qa_column_id'>, role: ProjectRole) =>
  board.qa_column_id != null && role === 'qa'

export function isDraggable(
  r: BoardRights,
  board: Pick<Board, 'qa_column_id'>,
  cardRoleValue: ProjectRole,
  columnId: number,
): boolean {
  if (canManage(r)) return true
  return r.write && qaRuleApplies(board, cardRoleValue) && board.qa_column_id === columnId
}

/** What the issue sheet is told: QA edits only the cards in the QA column. */
export function sheetMode(
  board: Pick<Board, 'qa_column_id'>,
  cardRoleValue: ProjectRole,
  columnId: number,
): 'editable' | 'readonly' | undefined {
  if (!qaRuleApplies(board, cardRoleValue)) return undefined
  return board.qa_column_id === columnId ? 'editable' : 'readonly'
}

export function addTargetIds(
  board: Pick<Board, 'columns' | 'qa_column_id' | 'intake_column_ids'> | null | undefined,
  role: ProjectRole,
): number[] {
  if (!board) return []
  const ids = board.columns.map((c) => c.id)
  if (role === 'dev') return ids
  if (board.qa_column_id != null && role === 'qa') return ids.includes(board.qa_column_id) ? [board.qa_column_id] : []
  return board.intake_column_ids.filter((id) => ids.includes(id))
}

export function canAddIssues(opts: {
  write: boolean
  loaded: boolean
  role: ProjectRole
  targets: number
  kind: ScopeKind
  writableRepos: number
}): boolean {
  return (
    opts.write && opts.loaded && opts.role !== 'read' && opts.targets > 0 && (opts.kind !== 'client' || opts.writableRepos > 0)
  )
}

export const isOpenable = (write: boolean, cardRoleValue: ProjectRole) => write && cardRoleValue !== 'read'

export function canDeleteBoard(r: BoardRights, kind: ScopeKind, can: (p: string) => boolean): boolean {
  return canManage(r) && (kind !== 'client' || can('projects.write'))
}

/** The sentence under the columns. */
export function boardFootnote(r: BoardRights, hasQaColumn: boolean): string {
  if (canManage(r)) return 'Drag a card to another column or position, or open it and choose a column.'
  if (!r.write || r.role === 'read') return ''
  if (r.role === 'qa' && hasQaColumn)
    return 'Open a card to read it and comment. QA can edit and move the cards in the QA column.'
  return 'Open a card to read it and comment. Only developers can move cards.'
}

export type ColumnIcon = 'first' | 'last' | 'middle'

export function columnIcon(index: number, count: number): ColumnIcon {
  if (index === 0) return 'first'
  if (count > 1 && index === count - 1) return 'last'
  return 'middle'
}

export function columnDeleteText(count: number, defaultColumn: Pick<BoardColumn, 'title'> | undefined): string {
  const goes = count === 1 ? 'issue goes' : 'issues go'
  const where = defaultColumn ? ` (${defaultColumn.title})` : ''
  return `Its ${count} ${goes} to the default column${where}. Nothing is closed.`
}

// --- columns ---

export const COLUMN_SWATCHES: readonly { name: string; value: string }[] = [
  { name: 'Gray', value: '#6b7280' },
  { name: 'Red', value: '#ef4444' },
  { name: 'Amber', value: '#f59e0b' },
  { name: 'Green', value: '#10b981' },
  { name: 'Blue', value: '#3b82f6' },
  { name: 'Violet', value: '#8b5cf6' },
  { name: 'Pink', value: '#ec4899' },
]

/** A leading "#" and lower case; empty stays empty. */
export function normaliseColor(color: string | null | undefined): string {
  const c = (color ?? '').trim().toLowerCase()
  if (c === '') return ''
  return c.startsWith('#') ? c : `#${c}`
}

/** Only real hex colours reach a style attribute. */
export function cssColor(color: string | null | undefined): string | undefined {
  const c = normaliseColor(color)
  return /^#(?:[0-9a-f]{3}|[0-9a-f]{6}|[0-9a-f]{8})$/.test(c) ? c : undefined
}

/** The swatches offered, with "Current" first when the column's colour is none of them. */
export function swatchChoices(current: string | null | undefined): { name: string; value: string }[] {
  const c = normaliseColor(current)
  const known = COLUMN_SWATCHES.some((s) => s.value === c)
  return c !== '' && !known && cssColor(c) ? [{ name: 'Current', value: c }, ...COLUMN_SWATCHES] : [...COLUMN_SWATCHES]
}

export const COLUMN_NAME_MAX = 100

export type ColumnForm = { title: string; color: string }

/** New column body; null with the field message when the name is empty. */
export function columnCreateBody(form: ColumnForm): { body: { title: string; color?: string } } | { error: string } {
  const title = form.title.trim()
  if (!title) return { error: 'Name is required.' }
  return { body: form.color ? { title, color: form.color } : { title } }
}

/** Only what changed; an empty patch sends nothing. */
export function columnEditPatch(
  column: Pick<BoardColumn, 'title' | 'color'>,
  form: ColumnForm,
): { patch: BoardColumnPatch } | { error: string } {
  const title = form.title.trim()
  if (!title) return { error: 'Name is required.' }
  const patch: BoardColumnPatch = {}
  if (title !== column.title) patch.title = title
  if (form.color && normaliseColor(form.color) !== normaliseColor(column.color)) patch.color = form.color
  return { patch }
}

// --- board settings ---

export interface SettingsForm {
  intake: number[]
  qa: number | null
  sprint: number | null
  opened: number | null
  merged: number | null
  autoAdd: boolean
}

export function settingsFormOf(board: Board): SettingsForm {
  return {
    intake: [...board.intake_column_ids],
    qa: board.qa_column_id ?? null,
    sprint: board.sprint_column_id ?? null,
    opened: board.on_pr_opened_column_id ?? null,
    merged: board.on_pr_merged_column_id ?? null,
    autoAdd: board.auto_add_opened_issues === true,
  }
}

export const automationAvailable = (board: Pick<Board, 'automation_available'>) => board.automation_available !== false

export interface SettingsParts {
  intake: number[]
  automation?: BoardAutomationFields
  roles?: BoardRoleFields
}

/** Only the fields the caller may send: automation when it is available, the role columns for developers. */
export function settingsParts(form: SettingsForm, automation: boolean, dev: boolean): SettingsParts {
  const num = (v: number | null) => (v === null ? null : Number(v))
  return {
    intake: form.intake.map(Number),
    ...(automation
      ? {
          automation: {
            on_pr_opened_column_id: num(form.opened),
            on_pr_merged_column_id: num(form.merged),
            auto_add_opened_issues: form.autoAdd,
          },
        }
      : {}),
    ...(dev ? { roles: { qa_column_id: num(form.qa), sprint_column_id: num(form.sprint) } } : {}),
  }
}

/** The request body, keys in order: intake, then automation, then roles. */
export function settingsBody(parts: SettingsParts): BoardSettingsBody {
  return { intake_column_ids: parts.intake, ...(parts.automation ?? {}), ...(parts.roles ?? {}) }
}

// --- labels ---

export { isQxLabel }

export function qxLabelsConfirmText(missing: readonly string[]): string {
  return `Creates ${missing.length} missing ${missing.length === 1 ? 'label' : 'labels'} in Gitea as you: ${missing.join(', ')}.`
}

/** The labels of several repositories: merged by name (the first copy wins), type and priority left out, by name. */
export function mergeLabels<T extends { name: string }>(lists: readonly (readonly T[])[]): T[] {
  const seen = new Map<string, T>()
  for (const list of lists) for (const l of list) if (!isQxLabel(l.name) && !seen.has(l.name)) seen.set(l.name, l)
  return [...seen.values()].sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0))
}

export function labelCountView(open: number, closed: number): { items: string; done: string; percent: number; ratio: number } {
  const total = open + closed
  return {
    items: `${total} ${total === 1 ? 'item' : 'items'}`,
    done: `${closed} of ${total} done`,
    percent: total === 0 ? 0 : Math.round((closed / total) * 100),
    ratio: total === 0 ? 0 : closed / total,
  }
}

/** Card labels without the type and priority ones, cut to `max` with the rest counted. */
export function cardLabels<T extends { name: string }>(labels: readonly T[], max: number): { shown: T[]; rest: T[] } {
  const plain = labels.filter((l) => !isQxLabel(l.name))
  return { shown: plain.slice(0, max), rest: plain.slice(max) }
}

/** The last segment of `owner/name`. */
export const repoName = (fullName: string) => fullName.split('/').pop() ?? fullName

export const sprintQueryKey = (scopeKey: string) => `sprint_${scopeKey}`

/** Board picked by the user, else the fixed one, else the first. */
export function shownBoardId(
  list: readonly { id: number }[],
  fixed: number | null | undefined,
  picked: number | null | undefined,
): number | null {
  if (fixed != null && list.some((b) => b.id === fixed)) return fixed
  if (picked != null && list.some((b) => b.id === picked)) return picked
  return list[0]?.id ?? null
}

/** The card's due chip: "Today", "Tomorrow", else day and short month; overdue only while open. */
export function dueChip(due: string | null | undefined, state: string, today: string): { text: string; overdue: boolean } | null {
  const day = datePart(due)
  if (!day) return null
  const text = day === today ? 'Today' : day === addDays(today, 1) ? 'Tomorrow' : formatDue(day)
  return text ? { text, overdue: state === 'open' && day < today } : null
}

/** Only http(s) addresses from the server become links. */
export function safeHref(url: string | null | undefined): string | undefined {
  try {
    const u = new URL(url ?? '')
    return u.protocol === 'http:' || u.protocol === 'https:' ? u.href : undefined
  } catch {
    return undefined
  }
}
