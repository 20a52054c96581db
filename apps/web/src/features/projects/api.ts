// Project settings, members, the access check, sprints and boards as the project space reads them.
import { $api } from '@/api/client'
import type { Envelope } from '@quillbank/contract'
import type { AccessCheck, Member, ProjectSettings, ProjectSettingsBody, Sprint, MemberScope } from './contractShim'
import type { BoardDetail, BoardListEntry } from './boardTypes'

const projectPath = (id: string) => `/projects/${encodeURIComponent(id)}`
const repoPath = (repoId: string) => `/project-repos/${encodeURIComponent(repoId)}`

export const projectSpaceApi = {
  getProjectSettings: (id: string, signal?: AbortSignal) => $api<Envelope<ProjectSettings>>(`${projectPath(id)}/settings`, { signal }),
  putProjectSettings: (id: string, body: ProjectSettingsBody) =>
    $api<Envelope<Partial<ProjectSettings> | null>>(`${projectPath(id)}/settings`, { method: 'PUT', body }),
  listProjectMembers: (id: string, signal?: AbortSignal) => $api<Envelope<Member[]>>(`${projectPath(id)}/members`, { signal }),
  listClientMembers: (id: string, signal?: AbortSignal) => $api<Envelope<Member[]>>(`/clients/${encodeURIComponent(id)}/members`, { signal }),
  getUserScope: (userId: string, signal?: AbortSignal) => $api<Envelope<MemberScope>>(`/users/${encodeURIComponent(userId)}/scope`, { signal }),
  putUserScope: (userId: string, body: MemberScope) => $api<Envelope<MemberScope>>(`/users/${encodeURIComponent(userId)}/scope`, { method: 'PUT', body }),
  getAccessCheck: (id: string, signal?: AbortSignal) => $api<Envelope<AccessCheck>>(`${projectPath(id)}/access-check`, { signal }),
  listSprints: (scope: 'project' | 'client', scopeId: string, signal?: AbortSignal) =>
    $api<Envelope<Sprint[]>>('/sprints', { query: { scope, scope_id: scopeId }, signal }),
  listBoards: (repoId: string, signal?: AbortSignal) => $api<Envelope<BoardListEntry[]>>(`${repoPath(repoId)}/boards`, { signal }),
  getBoard: (repoId: string, boardId: number, signal?: AbortSignal) => $api<Envelope<BoardDetail>>(`${repoPath(repoId)}/boards/${boardId}`, { signal }),
}
