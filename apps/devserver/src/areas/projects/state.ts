import type { Project, ProjectRepo, ProjectSettingsBody, Sprint } from '@quillbank/contract'
import { type Access, canSeeProject } from '../../core/access.ts'
import type { Store } from '../../core/store.ts'
import { emptyGitea, type GiteaModel } from './giteaModel.ts'

export type RepoRec = ProjectRepo

export interface ProjectRec extends Pick<Project, 'id' | 'client_id' | 'name' | 'notes' | 'owner_only' | 'methodology' | 'repos' | 'default_board'> {
  company_id: string
  created_at: string
}

export interface ProjectsState {
  projects: ProjectRec[]
  favorites: { user_id: string; project_id: string }[]
  /** The Gitea behind the server: repositories, boards, labels, rights, the bot. */
  gitea_server: GiteaModel
  /** The bot's switches per project id. */
  project_settings: Record<string, ProjectSettingsBody>
  sprints: Sprint[]
}

export const projectsState = (): ProjectsState => ({ projects: [], favorites: [], gitea_server: emptyGitea(), project_settings: {}, sprints: [] })

export function visibleProjects(store: Store, a: Access): ProjectRec[] {
  return store.state.projects.filter((p) => canSeeProject(store, a, p)).sort((x, y) => x.name.localeCompare(y.name))
}
