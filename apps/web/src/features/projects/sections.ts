// A project's sections: the one list the section bar, the sidebar, the breadcrumb and the recent pages read.
import type { Project } from '@quillbank/contract'

export interface ProjectPage {
  key: 'overview' | 'board' | 'work' | 'sprints' | 'labels' | 'repos' | 'settings'
  label: string
  path: string
  /** Needs the project's issues to be live (Gitea configured and at least one repository). */
  needsIssues: boolean
}

/** Each section's key is also its path segment below /projects/<id>; Overview has none. */
const SECTIONS: readonly Omit<ProjectPage, 'path'>[] = [
  { key: 'overview', label: 'Overview', needsIssues: false },
  { key: 'board', label: 'Board', needsIssues: true },
  { key: 'work', label: 'Work items', needsIssues: true },
  { key: 'sprints', label: 'Sprints', needsIssues: true },
  { key: 'labels', label: 'Labels', needsIssues: false },
  { key: 'repos', label: 'Repositories', needsIssues: false },
  { key: 'settings', label: 'Settings', needsIssues: false },
]

/** A project's pages; kanban projects have no sprints. */
export function projectPages(project: Pick<Project, 'id' | 'methodology'> | { id: string; methodology?: string }): ProjectPage[] {
  const base = `/projects/${project.id}`
  const pages = SECTIONS.map((s) => ({ ...s, path: s.key === 'overview' ? base : `${base}/${s.key}` }))
  return project.methodology === 'kanban' ? pages.filter((p) => p.key !== 'sprints') : pages
}

/** The label of the section a path segment names; Overview for none or an unknown one. */
export const sectionLabel = (section: string) =>
  SECTIONS.find((s) => s.key === section && s.key !== 'overview')?.label ?? 'Overview'

/** Overview only on its exact path; the others on their path and below. */
export function isProjectPageActive(page: ProjectPage, path: string): boolean {
  if (page.key === 'overview') return path === page.path || path === page.path + '/'
  return path === page.path || path.startsWith(page.path + '/')
}
