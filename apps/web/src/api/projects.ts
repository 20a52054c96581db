import { $api } from './client'
import type {
  AccessCheck,
  CreatedProject,
  CreateProjectBody,
  Envelope,
  GiteaRepoBoard,
  GiteaRepoOption,
  Member,
  MemberScope,
  Project,
  ProjectFavorites,
  ProjectRepo,
  ProjectSettings,
  ProjectSettingsBody,
  UpdateProjectBody,
} from '@quillbank/contract'

const projectPath = (id: string) => `/projects/${encodeURIComponent(id)}`

export const projectsApi = {
  list: (query: { client_id?: string } = {}, signal?: AbortSignal) =>
    $api<Envelope<Project[]>>('/projects', { query: { client_id: query.client_id || undefined }, signal }),
  get: (id: string, signal?: AbortSignal) => $api<Envelope<Project>>(projectPath(id), { signal }),
  create: (clientId: string, body: CreateProjectBody) =>
    $api<Envelope<CreatedProject>>(`/clients/${encodeURIComponent(clientId)}/projects`, { method: 'POST', body }),
  update: (id: string, body: UpdateProjectBody) => $api<Envelope<Project>>(projectPath(id), { method: 'PATCH', body }),
  remove: (id: string) => $api<Envelope<unknown>>(projectPath(id), { method: 'DELETE' }),
  linkRepo: (id: string, fullName: string) =>
    $api<Envelope<ProjectRepo>>(`${projectPath(id)}/repos`, { method: 'POST', body: { full_name: fullName } }),
  searchRepos: (q = '', signal?: AbortSignal) =>
    $api<Envelope<GiteaRepoOption[]>>('/gitea/repos', { query: { q: q || undefined }, signal }),
  // The full name keeps its "/" as two path segments.
  repoBoards: (fullName: string, signal?: AbortSignal) =>
    $api<Envelope<GiteaRepoBoard[]>>(`/gitea/repos/${fullName.split('/').map(encodeURIComponent).join('/')}/boards`, { signal }),
  favorites: (signal?: AbortSignal) => $api<Envelope<ProjectFavorites>>('/projects/favorites', { signal }),
  favorite: (id: string) => $api<Envelope<unknown>>(`${projectPath(id)}/favorite`, { method: 'PUT' }),
  unfavorite: (id: string) => $api<Envelope<unknown>>(`${projectPath(id)}/favorite`, { method: 'DELETE' }),
  settings: (id: string, signal?: AbortSignal) => $api<Envelope<ProjectSettings>>(`${projectPath(id)}/settings`, { signal }),
  putSettings: (id: string, body: ProjectSettingsBody) =>
    $api<Envelope<Partial<ProjectSettings> | null>>(`${projectPath(id)}/settings`, { method: 'PUT', body }),
  members: (id: string, signal?: AbortSignal) => $api<Envelope<Member[]>>(`${projectPath(id)}/members`, { signal }),
  clientMembers: (id: string, signal?: AbortSignal) =>
    $api<Envelope<Member[]>>(`/clients/${encodeURIComponent(id)}/members`, { signal }),
  memberScope: (userId: string, signal?: AbortSignal) =>
    $api<Envelope<MemberScope>>(`/users/${encodeURIComponent(userId)}/scope`, { signal }),
  putMemberScope: (userId: string, body: MemberScope) =>
    $api<Envelope<MemberScope>>(`/users/${encodeURIComponent(userId)}/scope`, { method: 'PUT', body }),
  accessCheck: (id: string, signal?: AbortSignal) => $api<Envelope<AccessCheck>>(`${projectPath(id)}/access-check`, { signal }),
}
