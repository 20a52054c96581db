// Branch names and development status texts.

const PREFIX: Record<string, string> = { bug: 'fix', feature: 'feat', task: 'chore', chore: 'chore' }

export function titleSlug(title: string): string {
  return title
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '')
    .slice(0, 40)
    .replace(/-+$/, '')
}

/** `feat/42-add-cafe-menu`: a prefix by type (no type counts as a feature), the number and the title's slug. */
export function branchName(issue: { number: number; title: string; type?: string | null }): string {
  const prefix = PREFIX[issue.type ?? 'feature'] ?? PREFIX.feature
  const slug = titleSlug(issue.title)
  return `${prefix}/${issue.number}${slug ? `-${slug}` : ''}`
}

export function pullStateLabel(pr: { state: string; draft?: boolean }): string {
  if (pr.state === 'open') return pr.draft ? 'Draft' : 'Open'
  if (pr.state === 'merged') return 'Merged'
  return 'Closed'
}

const REVIEW: Record<string, string> = { approved: 'Approved', changes_requested: 'Changes requested', pending: 'Review pending' }
export const reviewLabel = (review: string | null | undefined) => REVIEW[review ?? ''] ?? ''

const CI: Record<string, string> = { success: 'CI passed', failure: 'CI failed', pending: 'CI running' }
export const ciLabel = (ci: string | null | undefined) => CI[ci ?? ''] ?? ''

export const gitCommand = (name: string) => `git fetch && git switch ${name}`
