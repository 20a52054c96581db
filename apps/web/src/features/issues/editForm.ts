// The issue sheet's edit form: its starting values, the patch a save sends, and the patch applied to the shown copy.
import type { Issue, IssueDetail, RepoLabel, UpdateIssueBody } from '@quillbank/contract'
import { datePart, isPlainLabel, isPriorityLabel, isTypeLabel } from './vocabulary'

export interface IssueForm {
  title: string
  assignees: string[]
  /** Label ids as text; null until the repository's labels have loaded. */
  labels: string[] | null
  type: string | null
  priority: string | null
  story_points: number | null
  /** YYYY-MM-DD or empty. */
  due_date: string
  columnId: string | null
  body: string
}

/** Ids of the issue's labels that the repository has, by name. */
function labelIds(issue: Pick<Issue, 'labels'>, repoLabels: readonly RepoLabel[], keep: (name: string) => boolean): number[] {
  const byName = new Map(repoLabels.map((l) => [l.name, l.id]))
  return issue.labels.filter((l) => keep(l.name) && byName.has(l.name)).map((l) => byName.get(l.name)!)
}

export function formFrom(
  issue: Issue,
  body: string,
  columnId: string | null,
  repoLabels: readonly RepoLabel[] | null,
): IssueForm {
  return {
    title: issue.title,
    assignees: issue.assignees.map((a) => a.login),
    labels: repoLabels ? labelIds(issue, repoLabels, isPlainLabel).map(String) : null,
    type: issue.type ?? null,
    priority: issue.priority ?? null,
    story_points: issue.story_points ?? null,
    due_date: datePart(issue.due_date),
    columnId,
    body,
  }
}

const sameSet = (a: readonly string[], b: readonly string[]) =>
  a.length === b.length && new Set([...a, ...b]).size === new Set(a).size

export interface EditPlan {
  patch: UpdateIssueBody
  /** The column to move to, when the save includes a move. */
  moveTo: string | null
}

export function editPlan(
  start: IssueForm,
  form: IssueForm,
  o: {
    issue: Issue
    loadedBody: string
    repoLabels: readonly RepoLabel[] | null
    canMove: boolean
    hasBoard: boolean
    currentColumnId: string | null
  },
): EditPlan {
  const patch: UpdateIssueBody = {}
  const title = form.title.trim()
  if (title !== start.title) patch.title = title
  if (!sameSet(form.assignees, start.assignees)) patch.assignees = [...form.assignees]
  if (form.type !== start.type) patch.type = (form.type || null) as UpdateIssueBody['type']
  if (form.priority !== start.priority) patch.priority = (form.priority || null) as UpdateIssueBody['priority']
  if (form.story_points !== start.story_points) patch.story_points = form.story_points
  if (form.due_date !== start.due_date) patch.due_date = form.due_date || null
  if (form.body !== o.loadedBody) patch.body = form.body
  if (start.labels && form.labels && o.repoLabels && !sameSet(form.labels, start.labels)) {
    const kept = labelIds(
      o.issue,
      o.repoLabels,
      (n) => (isTypeLabel(n) && !('type' in patch)) || (isPriorityLabel(n) && !('priority' in patch)),
    )
    patch.labels = [...form.labels.map(Number), ...kept]
  }
  const moveTo = o.canMove && o.hasBoard && form.columnId && form.columnId !== o.currentColumnId ? form.columnId : null
  return { patch, moveTo }
}

/** The shown issue after a successful save: known avatars kept, labels rebuilt from the chosen ids. */
export function applyPatch<T extends Issue>(
  issue: T,
  patch: UpdateIssueBody,
  form: IssueForm,
  repoLabels: readonly RepoLabel[] | null,
): T {
  const next: T = { ...issue }
  if (patch.title !== undefined) next.title = patch.title
  if ('type' in patch) next.type = patch.type ?? null
  if ('priority' in patch) next.priority = patch.priority ?? null
  if ('story_points' in patch) next.story_points = patch.story_points ?? null
  if ('due_date' in patch) next.due_date = patch.due_date ?? null
  if (patch.assignees) {
    const known = new Map(issue.assignees.map((a) => [a.login, a.avatar_url]))
    next.assignees = patch.assignees.map((login) => ({ login, avatar_url: known.get(login) ?? '' }))
  }
  if (patch.body !== undefined && 'body' in next) (next as unknown as IssueDetail).body = patch.body
  let labels = issue.labels
  if (patch.labels && repoLabels && form.labels) {
    const chosen = new Set(form.labels)
    labels = [
      ...repoLabels.filter((l) => chosen.has(String(l.id))).map((l) => ({ name: l.name, color: l.color })),
      ...issue.labels.filter((l) => !isPlainLabel(l.name)),
    ]
  }
  for (const [key, isKind] of [
    ['type', isTypeLabel],
    ['priority', isPriorityLabel],
  ] as const) {
    if (!(key in patch)) continue
    labels = labels.filter((l) => !isKind(l.name))
    const value = patch[key]
    const found = value ? repoLabels?.find((l) => l.name === `${key}/${value}`) : undefined
    if (found) labels = [...labels, { name: found.name, color: found.color }]
  }
  next.labels = labels
  return next
}
