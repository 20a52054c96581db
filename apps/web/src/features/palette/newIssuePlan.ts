// What "New issue" needs before the sheet can open for a project: writable repositories and a starting column.
import type { Project, ProjectRepo } from '@quillbank/contract'
import { offeredColumns } from './createChoices'

export type NewIssuePlan = { kind: 'loading' } | { kind: 'no-repo' } | { kind: 'ready'; repos: ProjectRepo[] }

/** The project's repositories when the caller may write there; a missing record is still loading. */
export function newIssuePlan(project: Pick<Project, 'my_role' | 'repos'> | null | undefined): NewIssuePlan {
  if (!project) return { kind: 'loading' }
  const repos = (project.my_role ?? 'read') === 'read' ? [] : project.repos
  return repos.length ? { kind: 'ready', repos: [...repos] } : { kind: 'no-repo' }
}

/** The board's role wins, then the project's, else read. */
export function issueRole(boardRole: string | null | undefined, projectRole: string | null | undefined): string {
  return boardRole || projectRole || 'read'
}

export { offeredColumns }
