// What the issue sheet keeps between openings, and its small decisions.
import type { IssueComment } from '@quillbank/contract'

// Comment drafts by issue, so closing the sheet never throws typed text away.
const drafts = new Map<string, string>()
export const draftKey = (repoId: string, number: number) => `${repoId}#${number}`
export const commentDraft = (key: string) => drafts.get(key) ?? ''
export function saveCommentDraft(key: string, text: string) {
  if (text.trim() === '') drafts.delete(key)
  else drafts.set(key, text)
}

/** A comment shown at once while it is being sent. */
export function pendingComment(body: string, login: string, now: number): IssueComment {
  const at = new Date(now).toISOString()
  return { id: -now, body, author: { id: 0, login }, created_at: at, updated_at: at }
}

/** The text that goes back into the box after a failed post, without losing what was typed since. */
export const refill = (failed: string, typedSince: string) => (typedSince.trim() ? `${failed}\n\n${typedSince}` : failed)

/** Keys that switch to edit mode only when focus is not in something that takes typing. */
export function editShortcut(
  e: Pick<KeyboardEvent, 'key' | 'repeat' | 'isComposing' | 'metaKey' | 'ctrlKey' | 'altKey' | 'shiftKey'>,
  focused: Element | null,
): boolean {
  if (e.key !== 'e' && e.key !== 'E') return false
  if (e.repeat || e.isComposing || e.metaKey || e.ctrlKey || e.altKey || e.shiftKey) return false
  if (!focused) return true
  const tag = focused.tagName
  if (tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT') return false
  if ((focused as HTMLElement).isContentEditable) return false
  const role = focused.getAttribute('role')
  return role !== 'combobox' && role !== 'option' && role !== 'listbox'
}
