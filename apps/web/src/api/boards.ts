// The boards namespace of the API object: every board, column, settings and labels call.
import { $api } from './client'
import type {
  Board,
  BoardColumn,
  BoardColumnPatch,
  BoardListEntry,
  BoardMoveBody,
  BoardSettingsBody,
  CreateRepoBoardBody,
  Envelope,
  QxLabelStatus,
} from '@quillbank/contract'

const seg = encodeURIComponent

/** `/project-repos/{id}` or `/clients/{id}`: the two board owners share every path below them. */
export type BoardOwnerPath = string

export const repoBoardsBase = (repoId: string): BoardOwnerPath => `/project-repos/${seg(repoId)}`
export const clientBoardsBase = (clientId: string): BoardOwnerPath => `/clients/${seg(clientId)}`

const board = (base: BoardOwnerPath, boardId: number) => `${base}/boards/${seg(String(boardId))}`
const column = (base: BoardOwnerPath, boardId: number, columnId: number) =>
  `${board(base, boardId)}/columns/${seg(String(columnId))}`

export const boardsApi = {
  listBoards: (base: BoardOwnerPath, signal?: AbortSignal) => $api<Envelope<BoardListEntry[]>>(`${base}/boards`, { signal }),
  getBoard: (base: BoardOwnerPath, boardId: number, signal?: AbortSignal) =>
    $api<Envelope<Board>>(board(base, boardId), { signal }),
  move: (base: BoardOwnerPath, boardId: number, body: BoardMoveBody) =>
    $api<Envelope<unknown>>(`${board(base, boardId)}/move`, { method: 'POST', body }),
  createColumn: (base: BoardOwnerPath, boardId: number, body: { title: string; color?: string }) =>
    $api<Envelope<BoardColumn>>(`${board(base, boardId)}/columns`, { method: 'POST', body }),
  updateColumn: (base: BoardOwnerPath, boardId: number, columnId: number, patch: BoardColumnPatch) =>
    $api<Envelope<BoardColumn>>(column(base, boardId, columnId), { method: 'PATCH', body: patch }),
  deleteColumn: (base: BoardOwnerPath, boardId: number, columnId: number) =>
    $api<Envelope<unknown>>(column(base, boardId, columnId), { method: 'DELETE' }),
  orderColumns: (base: BoardOwnerPath, boardId: number, columnIds: number[]) =>
    $api<Envelope<unknown>>(`${board(base, boardId)}/columns/order`, { method: 'POST', body: { column_ids: columnIds } }),
  setDefaultColumn: (base: BoardOwnerPath, boardId: number, columnId: number) =>
    $api<Envelope<unknown>>(`${column(base, boardId, columnId)}/default`, { method: 'POST' }),
  putSettings: (base: BoardOwnerPath, boardId: number, body: BoardSettingsBody) =>
    $api<Envelope<Board>>(`${board(base, boardId)}/settings`, { method: 'PUT', body }),
  deleteRepoBoard: (repoId: string, boardId: number) =>
    $api<Envelope<unknown>>(board(repoBoardsBase(repoId), boardId), { method: 'DELETE' }),
  deleteClientBoard: (clientId: string, boardId: number) =>
    $api<Envelope<unknown>>(`${board(clientBoardsBase(clientId), boardId)}/gitea`, { method: 'DELETE' }),
  placeClientIssue: (
    clientId: string,
    boardId: number,
    columnId: number,
    body: { project_repo_id: string; issue_number: number },
  ) => $api<Envelope<unknown>>(`${column(clientBoardsBase(clientId), boardId, columnId)}/issues`, { method: 'POST', body }),
  createRepoBoard: (repoId: string, body: CreateRepoBoardBody) =>
    $api<Envelope<BoardListEntry>>(`${repoBoardsBase(repoId)}/boards`, { method: 'POST', body }),
  getQxLabelStatus: (repoId: string, signal?: AbortSignal) =>
    $api<Envelope<QxLabelStatus>>(`${repoBoardsBase(repoId)}/labels/qx-status`, { signal }),
  applyQxLabels: (repoId: string) => $api<Envelope<unknown>>(`${repoBoardsBase(repoId)}/labels/apply-qx`, { method: 'POST' }),
}
