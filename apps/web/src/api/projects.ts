import { $api } from './client'
import type { Envelope, Project, ProjectFavorites } from './types'

export const projectsApi = {
  listProjects: (query: { client_id?: string } = {}, signal?: AbortSignal) =>
    $api<Envelope<Project[]>>('/projects', { query: { client_id: query.client_id || undefined }, signal }),
  listProjectFavorites: (signal?: AbortSignal) => $api<Envelope<ProjectFavorites>>('/projects/favorites', { signal }),
  favoriteProject: (id: string) => $api<Envelope<unknown>>(`/projects/${encodeURIComponent(id)}/favorite`, { method: 'PUT' }),
  unfavoriteProject: (id: string) => $api<Envelope<unknown>>(`/projects/${encodeURIComponent(id)}/favorite`, { method: 'DELETE' }),
}
