// What the project page hands to every section below it.
import { computed, inject, provide, type ComputedRef, type InjectionKey } from 'vue'
import type { Project, ProjectRepo } from '@quillbank/contract'
import { projectPages, type ProjectPage } from './sections'

export interface ProjectSpace {
  project: ComputedRef<Project | null>
  /** Empty while loading. */
  repos: ComputedRef<ProjectRepo[]>
  canWrite: ComputedRef<boolean>
  /** Gitea configured: null until known. */
  configured: ComputedRef<boolean | null>
  /** Gitea is configured and the project has a repository. */
  issuesLive: ComputedRef<boolean>
  refresh: () => Promise<void>
}

const SPACE: InjectionKey<ProjectSpace> = Symbol('project-space')
const KANBAN: InjectionKey<ComputedRef<boolean>> = Symbol('project-kanban')

export function provideProjectSpace(space: ProjectSpace): void {
  provide(SPACE, space)
  provide(
    KANBAN,
    computed(() => space.project.value?.methodology === 'kanban'),
  )
}

export function useProjectSpace(): ProjectSpace {
  const space = inject(SPACE, null)
  if (!space) throw new Error('useProjectSpace must be used inside a project page')
  return space
}

/** True inside a kanban project; false outside any project page. */
export function useKanbanFlag(): ComputedRef<boolean> {
  return inject(
    KANBAN,
    computed(() => false),
    false,
  )
}

/** The section a path under /projects/<id> shows: its first segment after the id. */
export function projectSection(path: string, id: string): string {
  const base = `/projects/${id}`
  if (!path.startsWith(base)) return ''
  return path.slice(base.length).split('/').filter(Boolean)[0] ?? ''
}

/** Old links named the section in the query. */
const LEGACY_SECTIONS: Record<string, string> = { repos: 'repos', issues: 'work', sprints: 'sprints' }

export function legacySectionPath(id: string, section: unknown): string | null {
  const s = typeof section === 'string' ? LEGACY_SECTIONS[section] : undefined
  return s ? `/projects/${id}/${s}` : null
}

export interface ProjectNavItem extends ProjectPage {
  disabled: boolean
}

/** The section navigation: sprints only for scrum projects, issue sections dimmed until issues are live. */
export function projectNav(project: Pick<Project, 'id' | 'methodology'>, issuesLive: boolean): ProjectNavItem[] {
  return projectPages(project).map((p) => ({ ...p, disabled: p.needsIssues && !issuesLive }))
}

/** Where to go once the project is gone. */
export function afterDeletePath(
  project: Pick<Project, 'client_id' | 'client_is_internal'>,
  canSeeClient: (id: string) => boolean,
): string {
  if (project.client_is_internal) return '/internal'
  if (project.client_id && canSeeClient(project.client_id)) return `/clients/${project.client_id}`
  return '/projects'
}

export function deleteProjectText(repoCount: number): string {
  return `Deletes the project, unlinks its ${repoCount} ${repoCount === 1 ? 'repository' : 'repositories'} and removes their cached runs. Nothing changes in Gitea.`
}
