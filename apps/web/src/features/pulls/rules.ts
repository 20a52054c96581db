// The pull request page's decisions, as plain functions: diffstat blocks, which files open, diff parsing,
// suggestions, review and merge rules, the stored merge method, the conversation and the reviewers.
import type { IssueComment, MergeMethod, PullCheck, PullCommit, PullRequest, PullReview } from '@quillbank/contract'
import { runDotState, runDuration, runKey } from '@/features/projects'
import { formatDurationMs } from '@/shared/composables/useLive'

// --- diffstat ---

export type Block = 'add' | 'del' | 'none'

/** Five blocks: green for the additions' share, red for the deletions', grey for the rest. */
export function diffstatBlocks(additions: number, deletions: number): Block[] {
  const total = additions + deletions
  let a = total ? Math.round((5 * additions) / total) : 0
  let d = total ? Math.round((5 * deletions) / total) : 0
  if (additions > 0 && a === 0) a = 1
  if (deletions > 0 && d === 0) d = 1
  while (a + d > 5) {
    if (a > d) a--
    else d--
  }
  return Array.from({ length: 5 }, (_, i) => (i < a ? 'add' : i < a + d ? 'del' : 'none'))
}

// --- files ---

/** Lines of a patch, without the empty one a final line break leaves. */
export function patchLineCount(patch: string): number {
  if (!patch) return 0
  const n = patch.split('\n').length
  return patch.endsWith('\n') ? n - 1 : n
}

/** A file this big never opens by itself and does not stop the walk. */
export const FOLD_FILE_LINES = 2000
export const OPEN_TOTAL_LINES = 2000

/**
 * Which files open at first: walking in order with a running total, a file that would bring the total to 2000
 * lines stops the walk; a file too big to open on its own is skipped.
 */
export function initiallyOpen(files: readonly { patch: string }[]): boolean[] {
  const open = files.map(() => false)
  let total = 0
  for (let i = 0; i < files.length; i++) {
    const lines = patchLineCount(files[i]!.patch)
    if (lines >= FOLD_FILE_LINES) continue
    if (total + lines >= OPEN_TOTAL_LINES) break
    open[i] = true
    total += lines
  }
  return open
}

export interface DiffRow {
  kind: 'hunk' | 'add' | 'del' | 'ctx'
  old: number | null
  new: number | null
  /** The code without its marker; the header text for hunk rows. */
  code: string
  /** For a changed line paired with its counterpart: the part that differs, as [start, end) in `code`. */
  changed?: [number, number]
}

const HUNK = /^@@ -(\d+)(?:,\d+)? \+(\d+)(?:,\d+)? @@/

export function parsePatch(patch: string): DiffRow[] {
  const rows: DiffRow[] = []
  let oldN = 0
  let newN = 0
  let inHunk = false
  const lines = patch.split('\n')
  if (lines.length && lines.at(-1) === '') lines.pop()
  for (const line of lines) {
    const h = HUNK.exec(line)
    if (h) {
      oldN = Number(h[1])
      newN = Number(h[2])
      inHunk = true
      rows.push({ kind: 'hunk', old: null, new: null, code: line })
      continue
    }
    if (!inHunk || line.startsWith('\\')) continue
    if (line.startsWith('+')) rows.push({ kind: 'add', old: null, new: newN++, code: line.slice(1) })
    else if (line.startsWith('-')) rows.push({ kind: 'del', old: oldN++, new: null, code: line.slice(1) })
    else rows.push({ kind: 'ctx', old: oldN++, new: newN++, code: line.slice(1) })
  }
  markWordChanges(rows)
  return rows
}

/**
 * Pairs a run of deletions with the run of additions right after it, line by line when the runs are as long,
 * and marks in each pair the part between their common start and common end.
 */
export function markWordChanges(rows: DiffRow[]): void {
  for (let i = 0; i < rows.length;) {
    if (rows[i]!.kind !== 'del') {
      i++
      continue
    }
    let d = i
    while (d < rows.length && rows[d]!.kind === 'del') d++
    let a = d
    while (a < rows.length && rows[a]!.kind === 'add') a++
    if (a - d === d - i)
      for (let k = 0; k < d - i; k++) {
        const del = rows[i + k]!
        const add = rows[d + k]!
        const x = del.code
        const y = add.code
        let start = 0
        while (start < x.length && start < y.length && x[start] === y[start]) start++
        let end = 0
        while (end < x.length - start && end < y.length - start && x[x.length - 1 - end] === y[y.length - 1 - end]) end++
        // Only a part of the line: a wholly different line is marked by its row colour alone.
        if (start + end === 0) continue
        if (x.length - end > start) del.changed = [start, x.length - end]
        if (y.length - end > start) add.changed = [start, y.length - end]
      }
    i = a
  }
}

export const FILE_STATUS: Record<string, string> = {
  added: 'Added',
  modified: 'Modified',
  deleted: 'Deleted',
  renamed: 'Renamed',
}

// --- line comments ---

export interface DraftComment {
  path: string
  line: number
  side: 'old' | 'new'
  body: string
  /** The code of the commented line. */
  source: string
  /** The file list's head when the draft was made. */
  sha: string
}

export const draftKey = (d: Pick<DraftComment, 'path' | 'side' | 'line'>) => `${d.path}:${d.side}:${d.line}`

/** The line a row's comment button names, and its side. */
export const rowTarget = (row: DiffRow): { line: number; side: 'old' | 'new' } | null =>
  row.kind === 'hunk' ? null : row.kind === 'del' ? { line: row.old!, side: 'old' } : { line: row.new!, side: 'new' }

/** Appends a suggestion block holding the line's code, on a new line when needed. */
export function withSuggestion(text: string, code: string): string {
  const lead = text === '' || text.endsWith('\n') ? '' : '\n'
  return `${text}${lead}\`\`\`suggestion\n${code}\n\`\`\`\n`
}

export const hasStaleDrafts = (drafts: readonly DraftComment[], headSha: string | null | undefined) =>
  !!headSha && drafts.some((d) => d.sha !== headSha)

// --- suggestions ---

export type CommentPart = { kind: 'text'; text: string } | { kind: 'suggestion'; lines: string[] }

/** Markdown between ```suggestion blocks, and the blocks' lines. */
export function splitSuggestions(body: string): CommentPart[] {
  const parts: CommentPart[] = []
  const lines = body.split('\n')
  let text: string[] = []
  let block: string[] | null = null
  const flush = () => {
    const t = text.join('\n').replace(/^(\r?\n)+|(\r?\n)+$/g, '')
    if (t !== '') parts.push({ kind: 'text', text: t })
    text = []
  }
  for (const line of lines) {
    if (block === null && line.startsWith('```suggestion')) {
      flush()
      block = []
    } else if (block !== null && line.trimEnd() === '```') {
      parts.push({ kind: 'suggestion', lines: block })
      block = null
    } else if (block !== null) block.push(line)
    else text.push(line)
  }
  // An unclosed block is plain text, as it was written.
  if (block !== null) text.push('```suggestion', ...block)
  flush()
  return parts
}

/** The line a server comment's suggestion replaces: the last line of its hunk, without its marker. */
export function hunkLastLine(diffHunk: string): string {
  const lines = diffHunk.replace(/[\r\n]+$/, '').split('\n')
  return (lines.at(-1) ?? '').slice(1)
}

// --- reviews ---

export type Verdict = 'comment' | 'approve' | 'request_changes'

export const VERDICT_STATE: Record<Verdict, PullReview['state']> = {
  comment: 'commented',
  approve: 'approved',
  request_changes: 'changes_requested',
}

/** A verdict other than Approve needs a summary or a line comment. */
export const canSendReview = (verdict: Verdict, summary: string, drafts: number) =>
  verdict === 'approve' || summary.trim() !== '' || drafts > 0

export const REVIEW_VERB: Record<string, string> = {
  approved: 'approved these changes',
  changes_requested: 'requested changes',
  commented: 'reviewed',
  pending: 'started a review',
}

/** The commit a review is made on: the first draft's, else the file list's head, else the pull request's. */
export function reviewCommit(drafts: readonly DraftComment[], filesHead: string | null | undefined, pullHead: string): string {
  return drafts.find((d) => d.sha)?.sha || filesHead || pullHead
}

// --- checks and merging ---

export type CheckClass = 'failure' | 'pending' | 'success'

export function checkClass(run: PullCheck): CheckClass {
  const dot = runDotState(run)
  if (dot === 'down' || runKey(run) === 'cancelled') return 'failure'
  if (dot === 'warning') return 'pending'
  return 'success'
}

export function checksSummary(checks: readonly PullCheck[]): CheckClass {
  const classes = checks.map(checkClass)
  return classes.includes('failure') ? 'failure' : classes.includes('pending') ? 'pending' : 'success'
}

export const CHECKS_SUMMARY_TEXT: Record<CheckClass, string> = {
  failure: 'Some checks were not successful',
  pending: 'Some checks are pending',
  success: 'All checks have passed',
}

export function checkStatusText(run: PullCheck, now: number): string {
  const cls = checkClass(run)
  if (cls === 'pending') return 'In progress'
  const key = runKey(run)
  const ms = runDuration(run, now)
  if (ms !== null) {
    const d = formatDurationMs(ms)
    if (key === 'success') return `Successful in ${d}`
    if (key === 'cancelled') return `Cancelled after ${d}`
    if (cls === 'failure') return `Failed after ${d}`
    return d
  }
  const k = key.replace(/_/g, ' ')
  return k.charAt(0).toUpperCase() + k.slice(1)
}

export const MERGE_METHODS: { value: MergeMethod; label: string }[] = [
  { value: 'merge', label: 'Create merge commit' },
  { value: 'squash', label: 'Squash and merge' },
  { value: 'rebase', label: 'Rebase and merge' },
]

export const MERGE_METHOD_KEY = 'quillbank:merge-method'

export function readMergeMethod(storage: Pick<Storage, 'getItem'> | null | undefined): MergeMethod {
  try {
    const v = storage?.getItem(MERGE_METHOD_KEY)
    return v === 'squash' || v === 'rebase' || v === 'merge' ? v : 'merge'
  } catch {
    return 'merge'
  }
}

export function storeMergeMethod(storage: Pick<Storage, 'setItem'> | null | undefined, method: MergeMethod): void {
  try {
    storage?.setItem(MERGE_METHOD_KEY, method)
  } catch {
    // A full or blocked storage only forgets the choice.
  }
}

/** Why merging is blocked, first match; null when it is not. */
export function mergeBlockReason(o: { canMerge: boolean; draft: boolean; checks: readonly PullCheck[] }): string | null {
  if (!o.canMerge) return 'Only developers on this project can merge.'
  if (o.draft) return 'This pull request is still a draft.'
  if (o.checks.some((c) => checkClass(c) === 'failure')) return 'Some checks were not successful.'
  return null
}

// --- the header ---

export function commitCountText(loaded: number | null, field: number | null | undefined): string {
  const n = loaded ?? field
  if (n === null || n === undefined) return 'commits'
  return `${n} ${n === 1 ? 'commit' : 'commits'}`
}

export const stateLabel = (p: Pick<PullRequest, 'state' | 'draft'>) =>
  p.state === 'merged' ? 'Merged' : p.state === 'closed' ? 'Closed' : p.draft ? 'Draft' : 'Open'

// --- the conversation ---

export type Entry =
  | { kind: 'comment'; at: string; comment: IssueComment; pending: boolean; description?: boolean }
  | { kind: 'review'; at: string; review: PullReview; pending: boolean }
  | { kind: 'commits'; at: string; who: string; commits: PullCommit[] }

const time = (t: string) => {
  const ms = Date.parse(t)
  return Number.isFinite(ms) ? ms : 0
}

/** The description first, then reviews, comments and runs of commits by one author, oldest first. */
export function conversation(
  pull: Pick<PullRequest, 'body' | 'author' | 'created_at' | 'reviews'>,
  comments: readonly IssueComment[],
  commits: readonly PullCommit[],
  sending: readonly PullReview[],
  pendingIds: ReadonlySet<number> = new Set(),
): Entry[] {
  const description: Entry = {
    kind: 'comment',
    at: pull.created_at,
    description: true,
    pending: false,
    comment: {
      id: 0,
      body: pull.body,
      author: { id: 0, login: pull.author.login },
      created_at: pull.created_at,
      updated_at: pull.created_at,
    },
  }
  const rest: Entry[] = [
    ...pull.reviews
      .filter((r) => r.state !== 'pending')
      .map((r): Entry => ({ kind: 'review', at: r.submitted_at, review: r, pending: false })),
    ...sending
      .filter((r) => r.state !== 'pending')
      .map((r): Entry => ({ kind: 'review', at: r.submitted_at, review: r, pending: true })),
    ...comments.map((c): Entry => ({ kind: 'comment', at: c.created_at, comment: c, pending: pendingIds.has(c.id) })),
    ...commits.map((c): Entry => ({ kind: 'commits', at: c.created_at, who: c.author.login || c.author.name, commits: [c] })),
  ]
  // A stable sort keeps equal times in the order above.
  rest.sort((a, b) => time(a.at) - time(b.at))
  const merged: Entry[] = []
  for (const e of rest) {
    const last = merged.at(-1)
    if (e.kind === 'commits' && last?.kind === 'commits' && last.who === e.who) last.commits.push(...e.commits)
    else merged.push(e.kind === 'commits' ? { ...e, commits: [...e.commits] } : e)
  }
  return [description, ...merged]
}

/** Comments, and reviews that say something. */
export const conversationCount = (entries: readonly Entry[]) =>
  entries.filter((e) => e.kind === 'comment' || (e.kind === 'review' && e.review.body.trim() !== '')).length

// --- the sidebar ---

export type ReviewerVerdict = 'approved' | 'changes_requested' | 'commented' | 'requested'

/** Requested reviewers first (with their verdict, or waiting), then the others who reviewed. */
export function reviewers(
  pull: Pick<PullRequest, 'reviews' | 'requested_reviewers'>,
): { login: string; avatar_url: string; verdict: ReviewerVerdict }[] {
  const latest = new Map<string, PullReview>()
  for (const r of [...pull.reviews].sort((a, b) => time(a.submitted_at) - time(b.submitted_at)))
    if (r.state !== 'pending' && !r.dismissed) latest.set(r.author.login, r)
  const verdictOf = (login: string): ReviewerVerdict | null => {
    const s = latest.get(login)?.state
    return s === 'approved' || s === 'changes_requested' || s === 'commented' ? (s as ReviewerVerdict) : null
  }
  const requested = pull.requested_reviewers.map((p) => ({ ...p, verdict: verdictOf(p.login) ?? ('requested' as const) }))
  const others = [...latest.values()]
    .filter((r) => !pull.requested_reviewers.some((p) => p.login === r.author.login))
    .flatMap((r) => {
      const v = verdictOf(r.author.login)
      return v ? [{ ...r.author, verdict: v }] : []
    })
  return [...requested, ...others]
}

/** The label colour at about 15 % as background and 50 % as border. */
export function labelTint(color: string): { background: string; border: string } {
  const hex = color.replace(/^#/, '').slice(0, 6).padEnd(6, '0')
  return { background: `#${hex}26`, border: `#${hex}80` }
}

/** The current list minus what was unticked plus what was ticked, or null when nothing changed. */
export function listChange(current: readonly string[], atOpening: readonly string[], ticked: readonly string[]) {
  const removed = atOpening.filter((x) => !ticked.includes(x))
  const added = ticked.filter((x) => !atOpening.includes(x))
  if (!removed.length && !added.length) return null
  const next = [...current.filter((x) => !removed.includes(x)), ...added.filter((x) => !current.includes(x))]
  return { next, added, removed }
}

/** The author, then everyone who commented or reviewed, each once. */
export function participants(pull: Pick<PullRequest, 'author' | 'reviews'>, comments: readonly IssueComment[]): string[] {
  const out: string[] = [pull.author.login]
  for (const login of [...comments.map((c) => c.author.login), ...pull.reviews.map((r) => r.author.login)])
    if (login && !out.includes(login)) out.push(login)
  return out
}
