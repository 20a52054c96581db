import type { Project, ProjectRepo } from '@quillbank/contract'
import { type Access, canSeeProject } from '../../core/access.ts'
import type { Store } from '../../core/store.ts'

export type RepoRec = ProjectRepo

export interface ProjectRec extends Pick<Project, 'id' | 'client_id' | 'name' | 'notes' | 'owner_only' | 'methodology' | 'repos' | 'default_board'> {
  company_id: string
  created_at: string
}

export interface ProjectsState {
  projects: ProjectRec[]
  favorites: { user_id: string; project_id: string }[]
}

export const projectsState = (): ProjectsState => ({ projects: [], favorites: [] })

export function visibleProjects(store: Store, a: Access): ProjectRec[] {
  return store.state.projects.filter((p) => canSeeProject(store, a, p)).sort((x, y) => x.name.localeCompare(y.name))
}
