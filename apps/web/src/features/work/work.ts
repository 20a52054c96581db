// Decisions of Home and My work, kept apart from the components so they are tested as plain functions.
import type {
  CiRepoStatus,
  CiWorkflowStatus,
  HitListTarget,
  Issue,
  IssueList,
  MyWork,
  ProjectRole,
  User,
  WorkItem,
} from '@quillbank/contract'
import { issueStub, type OpenIssueRequest } from '@/features/issues'
import { mutateKey, refreshAll } from '@/shared/composables/useKeyedQuery'
import { workKeys } from './queries'

export const WORK_POLL_MS = 60_000
export const CI_POLL_MS = 30_000

export const TYPE_LABELS: Record<string, string> = { bug: 'Bug', feature: 'Feature', task: 'Task', chore: 'Chore' }
export const PRIORITY_LABELS: Record<string, string> = { low: 'Low', medium: 'Medium', high: 'High', urgent: 'Urgent' }
export const typeLabel = (t: string) => TYPE_LABELS[t] ?? t
export const priorityLabel = (p: string) => PRIORITY_LABELS[p] ?? p

export function greeting(hour: number): string {
  if (hour < 12) return 'Good morning'
  if (hour < 18) return 'Good afternoon'
  return 'Good evening'
}

const longDate = new Intl.DateTimeFormat('en-GB', { weekday: 'long', day: 'numeric', month: 'long' })
const shortDay = new Intl.DateTimeFormat('en-GB', { day: 'numeric', month: 'short' })

/** "Tuesday 14 October" */
export const formatLongDate = (d: Date) => longDate.format(d)

/** The first 10 characters (YYYY-MM-DD) of a date or date-time; empty when missing. */
export function datePart(v: string | null | undefined): string {
  return typeof v === 'string' ? v.slice(0, 10) : ''
}

/** A local calendar date as YYYY-MM-DD. */
export function localDate(d: Date): string {
  const pad = (n: number) => String(n).padStart(2, '0')
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`
}

/** A YYYY-MM-DD text read as a local date; null when unreadable. */
export function readLocalDate(part: string): Date | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(part)
  if (!m) return null
  const d = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]))
  return Number.isNaN(d.getTime()) ? null : d
}

/** Calendar arithmetic on local dates, so a change of clock time does not skip or repeat a day. */
export function addDays(part: string, days: number): string {
  const d = readLocalDate(part)
  if (!d) return ''
  d.setDate(d.getDate() + days)
  return localDate(d)
}

/** "14 Oct"; empty for a missing or unreadable date. */
export function formatDue(v: string | null | undefined): string {
  const d = readLocalDate(datePart(v))
  return d ? shortDay.format(d) : ''
}

/** Open, with a due date before today. */
export function isOverdue(item: { state: string; due_date: string | null }, today: string): boolean {
  const due = datePart(item.due_date)
  return item.state === 'open' && due !== '' && due < today
}

/** Open issues due from today up to a week ahead (both days included), the first five. */
export function dueThisWeek(issues: readonly Issue[], today: string, limit = 5): Issue[] {
  const end = addDays(today, 7)
  return issues
    .filter((i) => {
      const due = datePart(i.due_date)
      return i.state === 'open' && due !== '' && due >= today && due <= end
    })
    .slice(0, limit)
}

/** Targets whose next step is due within a week (overdue ones too), soonest first, at most six. */
export function followUps(targets: readonly HitListTarget[], today: string, limit = 6): HitListTarget[] {
  const end = addDays(today, 7)
  return targets
    .filter((t) => {
      const d = datePart(t.next_action_date)
      return d !== '' && d <= end
    })
    .sort((a, b) => datePart(a.next_action_date).localeCompare(datePart(b.next_action_date)))
    .slice(0, limit)
}

/** The caller's role in the item's project: `dev` for a scope of all clients, else the scope's entry; none otherwise. */
export function workProjectRole(
  item: Pick<WorkItem, 'project_id'>,
  user: Pick<User, 'scope'> | null | undefined,
): ProjectRole | undefined {
  const scope = user?.scope as (User['scope'] & { project_roles?: Record<string, ProjectRole> }) | undefined
  if (scope?.all) return 'dev'
  if (!item.project_id) return undefined
  return scope?.project_roles?.[item.project_id]
}

export type WorkDestination = { kind: 'pull'; to: string } | { kind: 'sheet' } | { kind: 'external'; href: string }

/** Where a work row leads: the pull request page, the issue sheet, or the item in Gitea. */
export function workDestination(item: WorkItem, canWriteIssues: boolean, role: ProjectRole | undefined): WorkDestination {
  if (item.kind === 'pull_request' && item.project_repo_id)
    return { kind: 'pull', to: `/pulls/${encodeURIComponent(item.project_repo_id)}/${item.number}` }
  if (item.kind === 'issue' && canWriteIssues && item.project_repo_id && role) return { kind: 'sheet' }
  return { kind: 'external', href: item.html_url }
}

/** What the issue sheet opens for a listed row: the issue as far as the row knows it, and the caller's role. */
export function sheetRequest(
  item: Pick<Issue, 'number' | 'title' | 'html_url' | 'updated_at' | 'type' | 'priority' | 'due_date' | 'repo_full_name'> & {
    state: string
    project_id?: string | null
    project_repo_id?: string | null
  },
  role: string,
): OpenIssueRequest {
  const { number, title, state, html_url, updated_at, type, priority, due_date, repo_full_name, project_id, project_repo_id } =
    item
  return {
    repoId: project_repo_id ?? '',
    issue: issueStub({
      ...{ number, title, html_url, updated_at, type, priority, due_date, repo_full_name },
      state: state === 'closed' ? 'closed' : 'open',
      project_id: project_id ?? undefined,
      project_repo_id: project_repo_id ?? '',
      my_role: role as ProjectRole,
    }),
    projectId: project_id ?? null,
    myRole: role,
    onPatched: (n, fields) => applyIssuePatch(repo_full_name, n, fields),
    onChanged: () => void refreshAll([workKeys.mine()]),
  }
}

/** The fields of an issue that work rows show. */
type RowFields = Partial<Pick<WorkItem, 'title' | 'state' | 'type' | 'priority' | 'due_date'>>

function rowFields(fields: Partial<Issue>): RowFields {
  const out: RowFields = {}
  for (const k of ['title', 'state', 'type', 'priority', 'due_date'] as const) if (k in fields) out[k] = fields[k] as never
  return out
}

const samePlace = (i: { kind?: string; repo_full_name: string; number: number }, repo: string, number: number) =>
  i.kind !== 'pull_request' && i.repo_full_name === repo && i.number === number

/** My work with one issue's field changes in all four lists. */
export function patchWork(work: MyWork | null, repo: string, number: number, fields: Partial<Issue>): MyWork | null {
  if (!work) return work
  const f = rowFields(fields)
  const patch = (list: WorkItem[]) => list.map((i) => (samePlace(i, repo, number) ? { ...i, ...f } : i))
  return {
    ...work,
    assigned: patch(work.assigned),
    review_requested: patch(work.review_requested),
    my_prs: patch(work.my_prs),
    due_soon: patch(work.due_soon),
  }
}

/** An issue list with one issue's field changes. */
export function patchIssueList(list: IssueList | null, repo: string, number: number, fields: Partial<Issue>): IssueList | null {
  if (!list) return list
  return { ...list, items: list.items.map((i) => (samePlace(i, repo, number) ? { ...i, ...fields } : i)) }
}

/** A change made in the issue sheet, shown at once in My work and in Home's issue lists. */
export function applyIssuePatch(repo: string, number: number, fields: Partial<Issue>): void {
  mutateKey<MyWork | null>(workKeys.mine(), (w) => patchWork(w, repo, number, fields))
  for (const key of [workKeys.homeOverdue(), workKeys.homeWeek()])
    mutateKey<IssueList | null>(key, (l) => patchIssueList(l, repo, number, fields))
}

/** The in-app address of an issue in its project's work items, when both ids are known. */
export function issuePath(issue: { project_id?: string | null; project_repo_id?: string | null; number: number }): string | null {
  if (!issue.project_id || !issue.project_repo_id) return null
  return `/projects/${encodeURIComponent(issue.project_id)}/work?issue=${encodeURIComponent(issue.project_repo_id)}:${issue.number}`
}

export type WorkSectionKey = 'assigned' | 'review' | 'prs' | 'due'
export const ALL_WORK_SECTIONS: readonly WorkSectionKey[] = ['assigned', 'review', 'prs', 'due']

export interface WorkSectionDef {
  key: WorkSectionKey
  title: string
  empty: string
  pulls: boolean
  items: (w: MyWork) => WorkItem[] | undefined
}

const SECTIONS: WorkSectionDef[] = [
  { key: 'assigned', title: 'Assigned to me', empty: 'Nothing is assigned to you.', pulls: false, items: (w) => w.assigned },
  {
    key: 'review',
    title: 'Waiting for my review',
    empty: 'No pull requests are waiting for your review.',
    pulls: true,
    items: (w) => w.review_requested,
  },
  { key: 'prs', title: 'My pull requests', empty: 'You have no open pull requests.', pulls: true, items: (w) => w.my_prs },
  { key: 'due', title: 'Due soon', empty: 'Nothing is due in the next few days.', pulls: false, items: (w) => w.due_soon },
]

export interface WorkSectionView {
  key: WorkSectionKey
  title: string
  empty: string
  items: WorkItem[]
  /** Shown beside the heading; null when the list is empty or hidden. */
  count: number | null
  /** Pull requests cannot be listed: only the link to connect Gitea shows. */
  connect: boolean
}

/** The requested sections in their fixed order, with what each shows. */
export function workSections(
  work: MyWork | null | undefined,
  keys: readonly WorkSectionKey[] = ALL_WORK_SECTIONS,
): WorkSectionView[] {
  return SECTIONS.filter((s) => keys.includes(s.key)).map((s) => {
    const connect = s.pulls && work?.needs_connection === true
    const items = connect || !work ? [] : Array.isArray(s.items(work)) ? s.items(work)! : []
    return { key: s.key, title: s.title, empty: s.empty, items, count: items.length > 0 ? items.length : null, connect }
  })
}

export interface CiFailureRow {
  key: string
  projectId: string | undefined
  projectName: string
  repo: string
  workflow: CiWorkflowStatus
}

export interface CiSummary {
  /** Repositories with at least one workflow. */
  withWorkflows: number
  failures: CiFailureRow[]
}

/** Failed workflows of the default branches, and how many repositories run any. */
export function ciSummary(
  repos: readonly CiRepoStatus[],
  projectNameOf: (repoId: string) => { id: string; name: string } | undefined = () => undefined,
): CiSummary {
  const failures: CiFailureRow[] = []
  let withWorkflows = 0
  for (const r of repos) {
    const workflows = Array.isArray(r.workflows) ? r.workflows : []
    if (workflows.length === 0) continue
    withWorkflows++
    const fallback = projectNameOf(r.repo_id)
    for (const w of workflows)
      if (w.conclusion === 'failure')
        failures.push({
          key: `${r.repo_id}:${w.workflow}`,
          projectId: r.project_id ?? fallback?.id,
          projectName: r.project_name ?? fallback?.name ?? r.full_name,
          repo: r.full_name,
          workflow: w,
        })
  }
  return { withWorkflows, failures }
}

/** The closed share of a project's issues as a rounded percentage; null when there are none. */
export function closedPercent(open: number, closed: number): number | null {
  const total = open + closed
  return total > 0 ? Math.round((closed / total) * 100) : null
}

/** The last segment of `owner/name`. */
export const repoName = (fullName: string) => fullName.split('/').filter(Boolean).pop() ?? fullName
