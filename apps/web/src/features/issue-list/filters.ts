// The issue list's filters as the address keeps them, and the saved views built on them.
import type { IssueFilters, SavedView } from '@quillbank/contract'

export type IssueListState = 'open' | 'closed' | 'all'
export type IssueListSort = 'updated' | 'priority' | 'due' | 'points'

export interface ListFilters {
  state: IssueListState
  type: string
  priority: string
  assignee: string
  label: string
  q: string
  sort: IssueListSort
  page: number
  overdue: boolean
  blocked: boolean
  repo: string
  sprint: string
}

/** A change of filters; `null` or `''` clears a key. */
export type FilterChange = Partial<{ [K in keyof ListFilters]: ListFilters[K] | null }>

/** The address query as the router gives it. */
export type QueryIn = Record<string, string | null | undefined | (string | null)[]>
export type QueryOut = Record<string, string>

/** The search box writes `q` this long after the last keystroke. */
export const SEARCH_DELAY_MS = 300

export const STATES: readonly IssueListState[] = ['open', 'closed', 'all']
export const SORTS: readonly IssueListSort[] = ['updated', 'priority', 'due', 'points']
export const STATE_LABELS: Record<IssueListState, string> = { open: 'Open', closed: 'Closed', all: 'All' }
export const SORT_LABELS: Record<IssueListSort, string> = {
  updated: 'Recently updated',
  priority: 'Priority',
  due: 'Due date',
  points: 'Story points',
}

const FILTER_KEYS = [
  'state',
  'type',
  'priority',
  'assignee',
  'label',
  'q',
  'sort',
  'page',
  'overdue',
  'blocked',
  'repo',
  'sprint',
] as const
/** What a saved view keeps: everything but the page, the repository and the sprint. */
const VIEW_KEYS = ['state', 'type', 'priority', 'assignee', 'label', 'q', 'sort', 'overdue', 'blocked'] as const
const FLAGS = new Set<string>(['overdue', 'blocked'])
const DEFAULTS: Record<string, string> = { state: 'open', sort: 'updated', page: '1', overdue: '0', blocked: '0' }

export const DEFAULT_FILTERS: ListFilters = {
  state: 'open',
  type: '',
  priority: '',
  assignee: '',
  label: '',
  q: '',
  sort: 'updated',
  page: 1,
  overdue: false,
  blocked: false,
  repo: '',
  sprint: '',
}

const first = (v: QueryIn[string]): string => (Array.isArray(v) ? (v[0] ?? '') : (v ?? ''))
const flagOn = (v: string) => v === '1' || v === 'true'

export interface ReadOptions {
  /** `repo` only counts for a list of several repositories. */
  multiRepo: boolean
  /** Kanban projects have no sprints. */
  kanban: boolean
}

/** The filters the address asks for; unknown values fall back to the defaults. */
export function readFilters(query: QueryIn, opts: ReadOptions): ListFilters {
  const get = (k: string) => first(query[k]).trim()
  const state = get('state') as IssueListState
  const sort = get('sort') as IssueListSort
  const page = Number(get('page'))
  return {
    state: STATES.includes(state) ? state : 'open',
    type: get('type'),
    priority: get('priority'),
    assignee: get('assignee'),
    label: get('label'),
    q: get('q'),
    sort: SORTS.includes(sort) ? sort : 'updated',
    page: Number.isInteger(page) && page > 1 ? page : 1,
    overdue: flagOn(get('overdue')),
    blocked: flagOn(get('blocked')),
    repo: opts.multiRepo ? get('repo') : '',
    sprint: opts.kanban ? '' : get('sprint'),
  }
}

/** A filter value as the address writes it. */
function text(key: string, v: unknown): string {
  if (FLAGS.has(key)) return v === true || v === '1' || v === 'true' ? '1' : '0'
  if (v === null || v === undefined) return ''
  return String(v).trim()
}

/**
 * The address after a filter change: the current query merged with the change (a change without `page` goes back
 * to the first page), kept to `keepQuery` plus the filters that differ from their defaults. Anything else, such as
 * the open issue, is dropped.
 */
export function writeQuery(current: QueryIn, change: FilterChange, keepQuery: QueryOut): QueryOut {
  const merged: Record<string, unknown> = {}
  for (const k of FILTER_KEYS) merged[k] = first(current[k])
  if (!('page' in change)) delete merged.page
  Object.assign(merged, change)
  const out: QueryOut = { ...keepQuery }
  for (const k of FILTER_KEYS) {
    const v = text(k, merged[k])
    if (v !== '' && v !== DEFAULTS[k]) out[k] = v
    else delete out[k]
  }
  return out
}

/** How many filters differ from the list's defaults: the number on the Filter button. */
export function activeFilterCount(f: ListFilters): number {
  return (
    Number(f.state !== 'open') +
    [f.type, f.priority, f.assignee, f.label, f.q, f.repo, f.sprint].filter((v) => v !== '').length +
    Number(f.overdue) +
    Number(f.blocked) +
    Number(f.sort !== 'updated')
  )
}

/** The filters as the loader sends them. */
export function loaderFilters(f: ListFilters): IssueFilters {
  return {
    state: f.state,
    type: f.type || undefined,
    priority: f.priority || undefined,
    assignee: f.assignee || undefined,
    label: f.label || undefined,
    q: f.q || undefined,
    sort: f.sort,
    page: f.page,
    overdue: f.overdue || undefined,
    blocked: f.blocked || undefined,
    repo: f.repo || undefined,
    sprint: f.sprint || undefined,
  }
}

/** Cache key of one list answer: the loader's key and the filter set. */
export const listKey = (loaderKey: string, f: ListFilters) => `issues-${loaderKey}-${JSON.stringify(f)}`

/**
 * A filter set in the form views are compared and saved in: the view keys only, flags as `1`, empty and default
 * values left out. The repository and the sprint are not part of a view.
 */
export function normalForm(values: Record<string, unknown>): QueryOut {
  const out: QueryOut = {}
  for (const k of VIEW_KEYS) {
    const v = text(k, values[k])
    if (v !== '' && v !== DEFAULTS[k]) out[k] = v
  }
  return out
}

export function sameForm(a: QueryOut, b: QueryOut): boolean {
  const ka = Object.keys(a)
  return ka.length === Object.keys(b).length && ka.every((k) => a[k] === b[k])
}

/** A view is active when it asks for exactly the filters set now. */
export const isViewActive = (view: Pick<SavedView, 'query'>, current: ListFilters) =>
  sameForm(normalForm(view.query), normalForm({ ...current }))

/** The address a view opens: `keepQuery` and the view's filters, nothing else. */
export const viewQuery = (view: Pick<SavedView, 'query'>, keepQuery: QueryOut): QueryOut => ({
  ...keepQuery,
  ...normalForm(view.query),
})

/** Views for one list: those for every list and those of this scope, the caller's own first, then others' shared. */
export function visibleViews(views: readonly SavedView[], scope: SavedView['scope'], scopeId: string): SavedView[] {
  const here = views.filter((v) => v.scope === 'all' || (v.scope === scope && v.scope_id === scopeId))
  return [...here.filter((v) => v.mine), ...here.filter((v) => !v.mine && v.shared)]
}

/** The screen-reader text after a shared view's icon. */
export const sharedText = (view: Pick<SavedView, 'mine' | 'owner_username' | 'shared'>) =>
  view.shared ? `(shared${view.mine ? '' : ` by ${view.owner_username}`})` : ''

export const VIEW_NAME_MAX = 60

/** The check of a view's name; empty when it is fine. */
export function viewNameError(name: string): string {
  const t = name.trim()
  if (!t) return 'Give the view a name.'
  if ([...t].length > VIEW_NAME_MAX) return `Use at most ${VIEW_NAME_MAX} characters.`
  return ''
}

/** The delete confirmation's text. */
export const deleteViewText = (view: Pick<SavedView, 'shared'>) =>
  `The view is removed${view.shared ? ' for everyone it was shared with' : ''}. Issues are not affected.`

/** One sprint as the sprint filter offers it, in the order it is offered. */
export interface SprintOption {
  id: string
  name: string
  state: string
}

const SPRINT_STATE_LABELS: Record<string, string> = { planned: 'planned', active: 'active', closed: 'closed' }

/** The sprint filter's choices; a current value that is not among them is still offered. */
export function sprintChoices(options: readonly SprintOption[], current: string): { value: string; label: string }[] {
  const out = [
    { value: '', label: 'Any sprint' },
    { value: 'none', label: 'No sprint' },
  ]
  if (current && current !== 'none' && !options.some((o) => o.id === current))
    out.push({ value: current, label: `Sprint ${current}` })
  for (const o of options)
    out.push({ value: o.id, label: `${o.name} (${SPRINT_STATE_LABELS[o.state] ?? o.state.toLowerCase()})` })
  return out
}

/** Choices from names, keeping a current value that is not among them. */
export function withCurrent(names: readonly string[], current: string): string[] {
  return current && !names.includes(current) ? [...names, current] : [...names]
}

/** Pages of a list answer: at least one. */
export const pageCount = (total: number, perPage: number) => Math.max(1, Math.ceil(total / Math.max(1, perPage)))

/** The value of the `issue` key that opens an issue. */
export const issueParam = (repoId: string, number: number) => `${repoId}:${number}`
