export type ProjectRole = 'read' | 'dev' | 'qa' | 'pm'
export type Methodology = 'scrum' | 'kanban'

/** A CI run as shown beside a repository. */
export interface RunSummary {
  id: string
  status: 'queued' | 'in_progress' | 'completed' | (string & {})
  conclusion: 'success' | 'failure' | 'cancelled' | 'skipped' | null | (string & {})
  started_at?: string
  completed_at?: string
}

/** Element of a project's `repos`. */
export interface ProjectRepo {
  /** Used in every `/project-repos/{id}/...` path. */
  id: string
  /** `owner/name` in Gitea. */
  full_name: string
  default_branch: string
  html_url: string
  latest_run?: RunSummary
  private?: boolean
  /** Missing or null: never synced. */
  last_synced_at?: string | null
}

/** Element of `GET /projects`, and `GET /projects/{id}`. */
export interface Project {
  /** A UUID. */
  id: string
  name: string
  notes: string
  client_id: string
  client_name: string
  client_is_internal: boolean
  owner_only: boolean
  methodology: Methodology
  /** Missing means `read`. */
  my_role?: ProjectRole
  repos: ProjectRepo[]
  /** Board ids are Gitea's numbers. */
  default_board?: { project_repo_id: string; board_id: number }
}

/** Reply `data` of `GET /projects/favorites`. */
export interface ProjectFavorites {
  project_ids: string[]
}

/** Body of `POST /clients/{clientId}/projects`. */
export interface CreateProjectBody {
  name: string
  notes: string
  methodology: Methodology
  /** Sent only when an Owner switched it on. */
  owner_only?: true
  create_repo: boolean
  /** Only in link mode. */
  link_repo?: string
  board_template?: 'scrum' | 'kanban'
  add_board_anyway?: true
}

/** Reply `data` of `POST /clients/{clientId}/projects`. */
export interface CreatedProject {
  id: string
  setup?: { errors: string[]; notices: string[] }
}

/** Body of `PATCH /projects/{id}`: any of these. */
export interface UpdateProjectBody {
  name?: string
  notes?: string
  owner_only?: boolean
  methodology?: Methodology
  default_board?: { project_repo_id: string; board_id: number } | null
}

/** Element of `GET /gitea/repos`. */
export interface GiteaRepoOption {
  full_name: string
  description: string
  private: boolean
  /** Linked to some project already. */
  linked: boolean
}

/** Element of `GET /gitea/repos/{fullName}/boards`. */
export interface GiteaRepoBoard {
  title: string
  [key: string]: unknown
}
