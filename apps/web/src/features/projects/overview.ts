// What the project overview derives from the loaded issue lists, sprints and board.
import type { Issue, IssueList, ProjectRepo } from '@quillbank/contract'
import type { Sprint, SprintState } from '@quillbank/contract'

export const LIST_LENGTH = 5

/** 0 when the whole is 0 or less, else the rounded share capped at 100. */
export function percentage(part: number, whole: number): number {
  if (!(whole > 0)) return 0
  return Math.min(100, Math.round((part / whole) * 100))
}

const localMidnight = (d: Date) => new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime()

function parseDay(day: string | null | undefined): Date | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(day ?? '')
  return m ? new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3])) : null
}

/** "3 days left", "Ends today", "2 days over"; empty without an end date. */
export function sprintDaysText(endDate: string | null | undefined, now: Date = new Date()): string {
  const end = parseDay(endDate)
  if (!end) return ''
  const days = Math.ceil((localMidnight(end) - localMidnight(now)) / 86_400_000)
  if (days < 0) return `${-days} days over`
  if (days === 0) return 'Ends today'
  return `${days} days left`
}

const dayMonth = new Intl.DateTimeFormat('en-GB', { day: 'numeric', month: 'short' })

/** "12 Mar" from YYYY-MM-DD; empty when unreadable. */
export function shortDate(day: string | null | undefined): string {
  const d = parseDay(day)
  return d ? dayMonth.format(d) : ''
}

/** "3 Mar to 17 Mar", with the end year when the years differ; empty when a date is missing. */
export function sprintRange(start: string | null | undefined, end: string | null | undefined): string {
  const a = parseDay(start)
  const b = parseDay(end)
  if (!a || !b) return ''
  const text = `${dayMonth.format(a)} to ${dayMonth.format(b)}`
  return a.getFullYear() === b.getFullYear() ? text : `${text} ${b.getFullYear()}`
}

export const SPRINT_STATE_LABELS: Record<SprintState, string> = { planned: 'Planned', active: 'Active', closed: 'Closed' }

export const activeSprint = (sprints: readonly Sprint[]) => sprints.find((s) => s.state === 'active') ?? null

/** Non-closed sprints with progress, the active one first, at most three. */
export function openSprints(sprints: readonly Sprint[]): Sprint[] {
  const open = sprints.filter((s) => s.state !== 'closed' && s.progress)
  return [...open.filter((s) => s.state === 'active'), ...open.filter((s) => s.state !== 'active')].slice(0, 3)
}

export function sprintLine(s: Sprint): string {
  const done = s.progress?.done_issues ?? 0
  const left = (s.progress?.total_issues ?? 0) - done
  return `${sprintRange(s.start_date, s.end_date)} · ${done} done · ${left} remaining`
}

const IN_PROGRESS_TITLE = /in.?progress|doing|wip/i

/** The board column that holds the work going on. */
export function inProgressColumn<C extends { title: string }>(columns: readonly C[]): C | null {
  return columns.find((c) => IN_PROGRESS_TITLE.test(c.title)) ?? null
}

/** A column colour as CSS: "#" added when missing; empty stays empty. */
export const columnColor = (color: string | null | undefined) => (color ? (color.startsWith('#') ? color : `#${color}`) : '')

const dueDay = (i: Pick<Issue, 'due_date'>) => (i.due_date ?? '').slice(0, 10)

/** Open issues with a due date, earliest first. */
export function dueSoon(open: readonly Issue[]): Issue[] {
  return open.filter((i) => dueDay(i) !== '').sort((a, b) => dueDay(a).localeCompare(dueDay(b)))
}

export const isOverdue = (i: Pick<Issue, 'due_date'>, today: string) => dueDay(i) !== '' && dueDay(i) < today

export function recentlyClosed(closed: readonly Issue[]): Issue[] {
  return [...closed].sort((a, b) => (b.updated_at ?? '').localeCompare(a.updated_at ?? ''))
}

/** The project repo an issue belongs to: its own id, else the repo of its full name. */
export function issueRepoId(
  i: Pick<Issue, 'project_repo_id' | 'repo_full_name'>,
  repos: readonly Pick<ProjectRepo, 'id' | 'full_name'>[],
): string {
  return i.project_repo_id || repos.find((r) => r.full_name === i.repo_full_name)?.id || ''
}

export function issueLink(
  projectId: string,
  i: Pick<Issue, 'number' | 'project_repo_id' | 'repo_full_name'>,
  repos: readonly Pick<ProjectRepo, 'id' | 'full_name'>[],
) {
  return { path: `/projects/${projectId}/work`, query: { issue: `${issueRepoId(i, repos)}:${i.number}` } }
}

export const repoShortName = (fullName: string) => fullName.split('/').pop() ?? fullName

export interface LabelCount {
  name: string
  color: string
  open: number
  closed: number
}

const HIDDEN_LABEL = /^(type|priority)\//

/** Label use over the loaded lists: open ones only, most open first, at most six. */
export function labelCounts(open: readonly Issue[], closed: readonly Issue[]): LabelCount[] {
  const counts = new Map<string, LabelCount>()
  const add = (list: readonly Issue[], key: 'open' | 'closed') => {
    for (const i of list)
      for (const l of i.labels ?? []) {
        if (HIDDEN_LABEL.test(l.name)) continue
        const c = counts.get(l.name) ?? { name: l.name, color: l.color, open: 0, closed: 0 }
        c[key]++
        counts.set(l.name, c)
      }
  }
  add(open, 'open')
  add(closed, 'closed')
  return [...counts.values()]
    .filter((c) => c.open > 0)
    .sort((a, b) => b.open - a.open || a.name.localeCompare(b.name))
    .slice(0, 6)
}

export const isPartial = (l: Pick<IssueList, 'items' | 'total'> | null | undefined) => !!l && l.items.length < l.total

export const TRUNCATED_NOTE = 'List truncated: lists below cover the 200 newest open issues.'
export const COUNTED_NOTE = 'Counted from the issues loaded above, not the whole project.'

export interface QuickActionInput {
  canWriteIssues: boolean
  role: string | undefined
  repoCount: number
  kanban: boolean
  activeSprintId: string | null
}

export type QuickAction = 'new' | 'board' | 'sprint' | 'backlog' | 'gitea'

export function quickActions(i: QuickActionInput): QuickAction[] {
  const out: QuickAction[] = []
  if (i.canWriteIssues && (i.role ?? 'read') !== 'read' && i.repoCount > 0) out.push('new')
  out.push('board')
  if (!i.kanban && i.activeSprintId) out.push('sprint')
  if (i.kanban) out.push('backlog')
  if (i.repoCount > 0) out.push('gitea')
  return out
}

/** "No CI runs on main yet", named after the repository when the answer has just one. */
export function noRunsText(repo: { full_name: string; default_branch: string }, repoCount: number): string {
  const text = `No CI runs on ${repo.default_branch} yet`
  return repoCount === 1 ? `${repo.full_name}: ${text}` : text
}
