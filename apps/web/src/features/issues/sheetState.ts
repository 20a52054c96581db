// What the issue sheet keeps between openings, and its small decisions.
import type { IssueComment } from '@quillbank/contract'
import { readJson, removeKey, writeJson } from '@/platform/storage'

// Comment drafts by user and issue, kept in local storage so neither closing the sheet nor a reload or a
// restart throws typed text away. Memory holds them when storage refuses.
const DRAFT_PREFIX = 'quillbank:comment-draft:'
/** A draft nobody came back to for this long is dropped. */
export const DRAFT_MAX_AGE_MS = 30 * 24 * 3600_000

interface StoredDraft {
  text: string
  at: number
}

const drafts = new Map<string, string>()
export const draftKey = (userId: string, repoId: string, number: number) => `${DRAFT_PREFIX}${userId}:${repoId}#${number}`

export function commentDraft(key: string): string {
  const stored = readJson<StoredDraft>('local', key)
  if (stored && typeof stored.text === 'string') return stored.text
  return drafts.get(key) ?? ''
}

export function saveCommentDraft(key: string, text: string, now = Date.now()) {
  if (text.trim() === '') {
    drafts.delete(key)
    removeKey('local', key)
    return
  }
  drafts.set(key, text)
  writeJson('local', key, { text, at: now } satisfies StoredDraft)
}

let pruned = false
/** Prunes once for the page's life. */
export function pruneCommentDraftsOnce() {
  if (pruned) return
  pruned = true
  pruneCommentDrafts()
}

/** Drops stored drafts older than the limit. */
export function pruneCommentDrafts(now = Date.now()) {
  let keys: string[]
  try {
    keys = Object.keys(window.localStorage).filter((k) => k.startsWith(DRAFT_PREFIX))
  } catch {
    return
  }
  for (const k of keys) {
    const d = readJson<StoredDraft>('local', k)
    if (!d || typeof d.at !== 'number' || now - d.at > DRAFT_MAX_AGE_MS) removeKey('local', k)
  }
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
