// The issue list fixture: one project repository with enough issues to page and to pass the sort window.
import type { IssuePriority, IssueType } from '@quillbank/contract'
import type { State } from '../index.ts'
import { linkedRepoLabels } from '../projects/state.ts'
import { findRepoByName, newIssueRec, syncKindLabels } from './state.ts'

export const SCALE_ISSUES_REPO = 'nordic/tracking'
export const SCALE_OPEN_ISSUES = 240
export const SCALE_CLOSED_ISSUES = 30

const TYPES: IssueType[] = ['bug', 'feature', 'task', 'chore']
const PRIORITIES: (IssuePriority | null)[] = ['low', 'medium', 'high', 'urgent', null]
const AREAS = ['Map', 'Carrier sync', 'Label printing', 'Webhooks', 'Driver app', 'Customer portal', 'Reports', 'Geofences']
const VERBS = ['Fix', 'Speed up', 'Clean up', 'Add tests for', 'Document', 'Redesign']
const PEOPLE = ['olivia', 'dmitri', 'priya', '']
const POINTS = [1, 2, 3, 5, 8, null]

/** Deterministic: the same issues on every start. */
export function addScaleIssues(state: State, now: number): State {
  const repo = findRepoByName(state.issues, SCALE_ISSUES_REPO)
  if (!repo) return state
  const labels = linkedRepoLabels(state, repo.id)
  const total = SCALE_OPEN_ISSUES + SCALE_CLOSED_ISSUES
  let number = repo.next_number
  const author = { id: state.users.find((u) => u.gitea_login === 'olivia')?.gitea_user_id ?? 0, login: 'olivia' }
  for (let i = 0; i < total; i++) {
    const at = new Date(now - (i + 1) * 37 * 60_000).toISOString()
    const who = PEOPLE[i % PEOPLE.length]!
    const issue = newIssueRec({
      number: number++,
      title: `${VERBS[i % VERBS.length]} ${AREAS[(i * 7) % AREAS.length]!.toLowerCase()} (${i + 1})`,
      state: i < SCALE_OPEN_ISSUES ? 'open' : 'closed',
      type: TYPES[i % TYPES.length]!,
      priority: PRIORITIES[(i * 3) % PRIORITIES.length]!,
      story_points: POINTS[i % POINTS.length]!,
      due_date: i % 4 === 0 ? new Date(now + ((i % 21) - 7) * 86_400_000).toISOString().slice(0, 10) : null,
      labels: i % 5 === 0 ? ['frontend'].filter((n) => labels.some((l) => l.name === n)) : [],
      assignees: who ? [who] : [],
      author,
      created_at: at,
    })
    syncKindLabels(repo, issue, labels)
    repo.issues.push(issue)
  }
  repo.next_number = number
  return state
}
