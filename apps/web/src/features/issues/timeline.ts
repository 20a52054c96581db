// How a timeline event reads after its actor.
import type { IssueTimelineEvent } from '@quillbank/contract'

export function eventText(e: Pick<IssueTimelineEvent, 'type' | 'detail'>): string {
  switch (e.type) {
    case 'label_added':
      return `added the label ${e.detail}`
    case 'label_removed':
      return `removed the label ${e.detail}`
    case 'assigned':
      return `assigned ${e.detail}`
    case 'unassigned':
      return `unassigned ${e.detail}`
    case 'renamed':
      return `renamed it: ${e.detail}`
    case 'closed':
      return 'closed this'
    case 'reopened':
      return 'reopened this'
    case 'milestone_set':
      return `set the milestone to ${e.detail}`
    case 'milestone_cleared':
      return 'cleared the milestone'
    default:
      return 'updated this'
  }
}
