// How a listed issue reads, and who may open it in the sheet.
import type { Issue } from '@quillbank/contract'

/** A repository of the list. */
export interface IssueListRepo {
  id: string
  full_name: string
  default_branch?: string
}

/** The second line of a narrow row: repository (for several), type, priority and assignees, joined by " · ". */
export function issueLine(issue: Issue, showRepo: boolean, type: (t: string) => string, priority: (p: string) => string): string {
  const people = issue.assignees.length ? issue.assignees.map((a) => a.login).join(', ') : 'Unassigned'
  const parts = [issue.type ? type(issue.type) : '', issue.priority ? priority(issue.priority) : '', people].filter(Boolean)
  return (showRepo ? `${issue.repo_full_name} · ` : '') + parts.join(' · ')
}

/** The sheet opens for writers whose role on the issue is not read-only and whose repository is known. */
export function opensSheet(o: {
  canWriteIssues: boolean
  itemRole: string | null | undefined
  myRole: string | null | undefined
  repoKnown: boolean
}): boolean {
  return o.canWriteIssues && (o.itemRole ?? o.myRole ?? 'read') !== 'read' && o.repoKnown
}

/** Wide screens group the page into open (anything not closed) and closed. */
export function groupByState<T extends { state: string }>(items: readonly T[]): { open: T[]; closed: T[] } {
  return { open: items.filter((i) => i.state !== 'closed'), closed: items.filter((i) => i.state === 'closed') }
}
