// The fake Gitea's pull requests: plain data (file texts, commits, reviews, checks), so the store saves it as JSON.
// A pull request's title, body, labels, assignees and comments are its issue's, as in Gitea: `issue` below,
// served by the issues area's routes.
import { structuredPatch } from 'diff'
import type { MergeMethod, PullCheck, PullFile, PullReviewState } from '@quillbank/contract'
import type { IssueRec, PullRec } from '../issues/state.ts'

/** One commit: the files it sets (null deletes one). */
export interface PullCommitRec {
  sha: string
  message: string
  author: string
  name: string
  created_at: string
  files: Record<string, string | null>
  /** New path → old path of files the commit renames. */
  renames?: Record<string, string>
}

export interface ReviewCommentRec {
  id: number
  author: string
  body: string
  path: string
  line: number
  side: 'old' | 'new'
  diff_hunk: string
  created_at: string
}

export interface ReviewRec {
  id: number
  author: string
  state: PullReviewState
  body: string
  submitted_at: string
  commit_id: string
  dismissed: boolean
  comments: ReviewCommentRec[]
}

export interface PullRequestRec {
  repo_id: string
  project_id: string
  number: number
  /** Title, body, labels, assignees, comments: the pull request's issue. */
  issue: IssueRec
  state: 'open' | 'closed' | 'merged'
  draft: boolean
  merged_at: string | null
  merged_by: string | null
  merge: { method: MergeMethod; sha: string; title: string; message: string } | null
  head_ref: string
  base_ref: string
  mergeable: boolean
  /** The base branch's files the pull request starts from. */
  base: Record<string, string>
  commits: PullCommitRec[]
  reviews: ReviewRec[]
  requested_reviewers: string[]
  milestone: string | null
  /** The head commit's checks the demo starts with; the actions area makes them into runs and keeps them. */
  seed_checks?: PullCheck[]
  /** Issue numbers of the repository this pull request works on. */
  issues: number[]
}

export interface PullsData {
  pulls: PullRequestRec[]
  next_review_id: number
}

/** The area's slice of the store. */
export interface PullsState {
  pulls: PullsData
}

export const pullsState = (): PullsState => ({ pulls: { pulls: [], next_review_id: 1 } })

/** Files over this many diff lines are sent without their patch, as Gitea does. */
export const TOO_LARGE_LINES = 20_000
/** A pull request lists at most this many files. */
export const MAX_FILES = 300

export const findPull = (s: PullsData, repoId: string, number: number) =>
  s.pulls.find((p) => p.repo_id === repoId && p.number === number)

export const headSha = (p: PullRequestRec) => p.commits.at(-1)?.sha ?? ''

/** The head branch's files, and where renamed ones came from. */
export function headFiles(p: PullRequestRec): { files: Record<string, string>; renames: Record<string, string> } {
  const files: Record<string, string> = { ...p.base }
  const renames: Record<string, string> = {}
  for (const c of p.commits) {
    for (const [to, from] of Object.entries(c.renames ?? {})) {
      if (files[from] !== undefined && files[to] === undefined) files[to] = files[from]!
      delete files[from]
      renames[to] = renames[from] ?? from
      delete renames[from]
    }
    for (const [path, text] of Object.entries(c.files)) {
      if (text === null) delete files[path]
      else files[path] = text
    }
  }
  return { files, renames }
}

const isBinary = (text: string | undefined) => text !== undefined && text.includes('\0')

/** The changed files as Gitea lists them: a real unified diff of base against head for each. */
export function changedFiles(p: PullRequestRec): { files: PullFile[]; truncated: boolean } {
  const { files: head, renames } = headFiles(p)
  const renamedFrom = new Set(Object.values(renames))
  const paths = [...new Set([...Object.keys(p.base), ...Object.keys(head)])]
    .filter((x) => !renamedFrom.has(x) || head[x] !== undefined)
    .sort()
  const out: PullFile[] = []
  for (const path of paths) {
    const from = renames[path]
    const before = from !== undefined ? p.base[from] : p.base[path]
    const after = head[path]
    if (before === after && from === undefined) continue
    const status = before === undefined ? 'added' : after === undefined ? 'deleted' : from !== undefined ? 'renamed' : 'modified'
    const base = { path, previous_path: from ?? null, status } as const
    if (isBinary(before) || isBinary(after)) {
      out.push({ ...base, additions: 0, deletions: 0, patch: '', binary: true, too_large: false })
      continue
    }
    const d = structuredPatch(from ?? path, path, before ?? '', after ?? '', '', '', { context: 3 })
    let additions = 0
    let deletions = 0
    const lines: string[] = []
    for (const h of d.hunks) {
      lines.push(`@@ -${h.oldStart},${h.oldLines} +${h.newStart},${h.newLines} @@`)
      for (const l of h.lines) {
        if (l.startsWith('+')) additions++
        else if (l.startsWith('-')) deletions++
        lines.push(l)
      }
    }
    const tooLarge = lines.length > TOO_LARGE_LINES
    out.push({
      ...base,
      additions,
      deletions,
      patch: tooLarge ? '' : lines.length ? `${lines.join('\n')}\n` : '',
      binary: false,
      too_large: tooLarge,
    })
  }
  return { files: out.slice(0, MAX_FILES), truncated: out.length > MAX_FILES }
}

/** Issue numbers the text closes: "Closes #12", "fixes #3", "Resolves #7". */
export function closedIssues(text: string): number[] {
  const out = new Set<number>()
  for (const m of text.matchAll(/\b(?:close[sd]?|fix(?:e[sd])?|resolve[sd]?)\s+#(\d+)\b/gi)) out.add(Number(m[1]))
  return [...out]
}

/** A made-up but stable commit id. */
export function fakeSha(seed: string): string {
  let h = 2166136261
  let out = ''
  for (let round = 0; out.length < 40; round++) {
    for (const ch of `${seed}:${round}`) h = Math.imul(h ^ ch.charCodeAt(0), 16777619) >>> 0
    out += h.toString(16).padStart(8, '0')
  }
  return out.slice(0, 40)
}

/** The review state a pull request's issue link shows: the latest verdict that counts. */
export function reviewSummary(p: PullRequestRec): 'approved' | 'changes_requested' | 'pending' | 'none' {
  const latest = new Map<string, ReviewRec>()
  for (const r of [...p.reviews].sort((a, b) => a.submitted_at.localeCompare(b.submitted_at)))
    if (!r.dismissed && (r.state === 'approved' || r.state === 'changes_requested')) latest.set(r.author, r)
  const states = [...latest.values()].map((r) => r.state)
  if (states.includes('changes_requested')) return 'changes_requested'
  if (states.includes('approved')) return 'approved'
  return p.requested_reviewers.length ? 'pending' : 'none'
}

/** The pull requests that work on an issue, as the issue's development and its badges show them. */
export function pullLinks(
  s: PullsData,
  repoId: string,
  issueNumber: number,
  checksOf: (p: PullRequestRec) => readonly PullCheck[],
): PullRec[] {
  return s.pulls
    .filter((p) => p.repo_id === repoId && p.issues.includes(issueNumber))
    .map((p) => ({
      number: p.number,
      title: p.issue.title,
      state: p.state,
      draft: p.draft,
      review: reviewSummary(p),
      ci: ciSummary(checksOf(p)),
    }))
}

/** The CI mark of a pull request from its checks. */
export function ciSummary(checks: readonly PullCheck[]): 'success' | 'failure' | 'pending' | 'none' {
  if (!checks.length) return 'none'
  if (checks.some((c) => c.conclusion === 'failure' || c.conclusion === 'cancelled')) return 'failure'
  if (checks.some((c) => c.status !== 'completed')) return 'pending'
  return 'success'
}
