// The issue vocabulary every work screen shares: types, priorities, story points, label colours.
import type { IssueDetail } from '@quillbank/contract'
import { isPriorityLabel, isQxLabel, isTypeLabel } from '@quillbank/contract'

export {
  TYPE_LABELS,
  PRIORITY_LABELS,
  typeLabel,
  priorityLabel,
  datePart,
  localDate,
  readLocalDate,
  formatDue,
  isOverdue,
} from '@/features/work'

export const ISSUE_TYPES = ['bug', 'feature', 'task', 'chore'] as const
export const ISSUE_PRIORITIES = ['low', 'medium', 'high', 'urgent'] as const
export const STORY_POINTS = [1, 2, 3, 5, 8, 13, 21] as const

export { isPriorityLabel, isTypeLabel }
/** Type and priority live in labels of their own, which lists of labels never show. */
export const isPlainLabel = (name: string) => !isQxLabel(name)

/** A label colour as six hex digits, or null when it cannot be read. */
export function hexColour(color: string | null | undefined): string | null {
  const raw = (color ?? '').trim().replace(/^#/, '')
  if (!/^[0-9a-f]{1,6}$/i.test(raw)) return null
  const six = raw.length === 3 ? [...raw].map((c) => c + c).join('') : raw.padEnd(6, '0')
  return six.toLowerCase()
}

/** Relative luminance of six hex digits. */
export function luminance(six: string): number {
  const ch = [0, 2, 4].map((i) => {
    const c = parseInt(six.slice(i, i + 2), 16) / 255
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4
  })
  return 0.2126 * ch[0] + 0.7152 * ch[1] + 0.0722 * ch[2]
}

/** Background and text colour of a label chip; an unreadable colour keeps the surrounding look. */
export function labelChipStyle(color: string | null | undefined): { backgroundColor: string; color: string } {
  const six = hexColour(color)
  if (!six) return { backgroundColor: 'transparent', color: 'inherit' }
  return { backgroundColor: `#${six}`, color: luminance(six) > 0.179 ? '#000000' : '#ffffff' }
}

/** The loaded author is the caller: same Gitea user id when the caller has one, else the login ignoring case. */
export function isAuthor(
  author: IssueDetail['author'] | null | undefined,
  me: { gitea_user_id?: number | null; gitea_login?: string | null },
): boolean {
  if (!author) return false
  if (me.gitea_user_id !== null && me.gitea_user_id !== undefined) return author.id === me.gitea_user_id
  const login = (me.gitea_login ?? '').toLowerCase()
  return login !== '' && login === (author.login ?? '').toLowerCase()
}

export type QaRule = 'editable' | 'readonly' | undefined

export interface IssueRights {
  developer: boolean
  canEdit: boolean
  canMove: boolean
  canBranch: boolean
}

export function issueRights(o: {
  myRole: string | null | undefined
  qaRule: QaRule
  isAuthor: boolean
  giteaConnected: boolean
}): IssueRights {
  const developer = o.myRole === 'dev'
  const canEdit =
    o.qaRule === 'editable'
      ? true
      : o.qaRule === 'readonly'
        ? false
        : developer || ((o.myRole === 'qa' || o.myRole === 'pm') && o.isAuthor)
  return { developer, canEdit, canMove: developer || o.qaRule === 'editable', canBranch: developer && o.giteaConnected }
}

/** Why a non-editor cannot edit, after "Opened by @<login>. ". */
export function readOnlyReason(myRole: string | null | undefined, qaRule: QaRule): string {
  if (myRole === 'read' || !myRole) return ''
  if (qaRule === 'readonly') return 'QA can only edit issues in the QA column. You can still comment.'
  return 'You can only edit issues you created.'
}

/** The repository name of an issue: from its full name, else from its Gitea address, else "Issue". */
export function repoName(issue: { repo_full_name?: string | null; html_url?: string | null }): string {
  const full = issue.repo_full_name ?? ''
  if (full.includes('/')) return full.split('/').pop() || 'Issue'
  if (full) return full
  const m = /\/([^/]+)\/issues\//.exec(issue.html_url ?? '')
  return m ? m[1] : 'Issue'
}
