import type { Project, ProjectRepo, ProjectSettingsBody, RepoLabel } from '@quillbank/contract'
import { type Access, canSeeProject } from '../../core/access.ts'
import type { Store } from '../../core/store.ts'
import { emptyGitea, labelsOf, type GiteaModel } from './giteaModel.ts'

export type RepoRec = ProjectRepo

export interface ProjectRec extends Pick<
  Project,
  'id' | 'client_id' | 'name' | 'notes' | 'owner_only' | 'methodology' | 'repos' | 'default_board'
> {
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
}

export const projectsState = (): ProjectsState => ({
  projects: [],
  favorites: [],
  gitea_server: emptyGitea(),
  project_settings: {},
})

/** A linked repository's full name in Gitea, by its project repo id. */
export const linkedRepoName = (s: Pick<ProjectsState, 'projects'>, repoId: string): string | undefined =>
  s.projects.flatMap((p) => p.repos).find((r) => r.id === repoId)?.full_name

/** The labels of a linked repository: Gitea's, the one place labels are kept. */
export function linkedRepoLabels(s: Pick<ProjectsState, 'projects' | 'gitea_server'>, repoId: string): RepoLabel[] {
  const full = linkedRepoName(s, repoId)
  return full ? labelsOf(s.gitea_server, full) : []
}

export function visibleProjects(store: Store, a: Access): ProjectRec[] {
  return store.state.projects.filter((p) => canSeeProject(store, a, p)).sort((x, y) => x.name.localeCompare(y.name))
}
