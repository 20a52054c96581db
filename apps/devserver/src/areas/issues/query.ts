// The filters, orders and paging of every issue list (one repository, a project, a client, everyone's).
import type { IssuesData, IssueRec, RepoIssuesRec } from './state.ts'
import { isBlocked } from './state.ts'

export const ISSUE_SORTS = ['updated', 'created', 'priority', 'due', 'points'] as const
/** Orders other than by time are computed among this many of the newest matches only, as the real server does. */
export const SORT_WINDOW = 200
export const DEFAULT_PER_PAGE = 50

export interface ListedIssue {
  repo: RepoIssuesRec
  issue: IssueRec
}

export interface IssueQueryAnswer<T extends ListedIssue> {
  page: T[]
  total: number
  per_page: number
  truncated: boolean
}

/** A bad query value; the route turns it into a 400. */
export class IssueQueryError extends Error {}

const RANK: Record<string, number> = { urgent: 0, high: 1, medium: 2, low: 3 }
const newest = (a: ListedIssue, b: ListedIssue) => b.issue.updated_at.localeCompare(a.issue.updated_at)
/** Due dates first, earliest first; undated ones last. */
const byDue = (a: ListedIssue, b: ListedIssue) => {
  const x = a.issue.due_date
  const y = b.issue.due_date
  if (x === y) return newest(a, b)
  if (x === null) return 1
  if (y === null) return -1
  return x.localeCompare(y) || newest(a, b)
}
const byPriority = (a: ListedIssue, b: ListedIssue) =>
  (RANK[a.issue.priority ?? ''] ?? 4) - (RANK[b.issue.priority ?? ''] ?? 4) || newest(a, b)
const byPoints = (a: ListedIssue, b: ListedIssue) => (b.issue.story_points ?? -1) - (a.issue.story_points ?? -1) || newest(a, b)
const ORDERS: Record<string, (a: ListedIssue, b: ListedIssue) => number> = {
  updated: newest,
  created: (a, b) => b.issue.created_at.localeCompare(a.issue.created_at),
  priority: byPriority,
  due: byDue,
  points: byPoints,
}

function whole(raw: string, key: string, dflt: number, max: number): number {
  if (raw === '') return dflt
  if (!/^\d+$/.test(raw)) throw new IssueQueryError(`${key}: must be a whole number`)
  const n = Number(raw)
  if (n < 1 || n > max) throw new IssueQueryError(`${key}: must be between 1 and ${max}`)
  return n
}

/**
 * Filters, orders and pages issues by the list query (`state`, `type`, `priority`, `assignee`, `label`, `q`, `sort`,
 * `sprint`, `overdue`, `blocked`, `repo`, `page`, `per_page`). `today` is YYYY-MM-DD.
 */
export function queryIssues<T extends ListedIssue>(
  s: IssuesData,
  all: readonly T[],
  query: (key: string) => string | undefined,
  today: string,
): IssueQueryAnswer<T> {
  const q = (k: string) => (query(k) ?? '').trim()
  const state = q('state') || 'open'
  if (!['open', 'closed', 'all'].includes(state)) throw new IssueQueryError('state: use open, closed or all')
  const sort = q('sort') || 'updated'
  if (!(ISSUE_SORTS as readonly string[]).includes(sort)) throw new IssueQueryError(`sort: use ${ISSUE_SORTS.join(', ')}`)
  const perPage = whole(q('per_page'), 'per_page', DEFAULT_PER_PAGE, 100)
  const page = whole(q('page'), 'page', 1, 10_000)
  const text = q('q').toLowerCase()
  const number = /^#?(\d+)$/.exec(text)?.[1]
  const assignee = q('assignee').toLowerCase()
  const label = q('label')
  const sprint = q('sprint')
  const repo = q('repo')
  const list = all.filter(
    ({ repo: r, issue: i }) =>
      (state === 'all' || i.state === state) &&
      (!q('type') || i.type === q('type')) &&
      (!q('priority') || i.priority === q('priority')) &&
      (!assignee || i.assignees.some((a) => a.toLowerCase() === assignee)) &&
      (!label || i.labels.includes(label) || `type/${i.type}` === label || `priority/${i.priority}` === label) &&
      (!repo || r.id === repo || r.full_name === repo) &&
      (!sprint || (sprint === 'none' ? i.sprint === null : i.sprint?.id === sprint)) &&
      (q('overdue') !== '1' || (i.state === 'open' && i.due_date !== null && i.due_date.slice(0, 10) < today)) &&
      (q('blocked') !== '1' || isBlocked(s, r, i)) &&
      (text === '' || i.title.toLowerCase().includes(text) || (number !== undefined && String(i.number) === number)),
  )
  list.sort(newest)
  let ordered = list
  let truncated = false
  if (sort === 'created') ordered = list.sort(ORDERS.created)
  else if (sort !== 'updated') {
    // Past the window the newest-first order stands; the answer says so.
    const head = list.slice(0, SORT_WINDOW).sort(ORDERS[sort])
    truncated = list.length > SORT_WINDOW
    ordered = [...head, ...list.slice(SORT_WINDOW)]
  }
  return { page: ordered.slice((page - 1) * perPage, page * perPage), total: list.length, per_page: perPage, truncated }
}
