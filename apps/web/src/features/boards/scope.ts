// Board scopes: one adapter for a project repository's boards, one for a client's boards across repositories.
import type {
  Board,
  BoardAutomationFields,
  BoardCard,
  BoardRoleFields,
  BoardColumnPatch,
  BoardListEntry,
  BoardMoveBody,
  CreatedIssue,
  CreateIssueBody,
} from '@quillbank/contract'
import { api, clientBoardsBase, repoBoardsBase } from '@/api'
import { cardRepo, settingsBody, type ClientRepo, type ScopeKind } from './boardRules'

export const UNKNOWN_CARD_REPO = 'Unknown repository for this card.'

export interface BoardScope {
  kind: ScopeKind
  key: string
  repoId?: string
  clientId?: string
  listBoards(signal?: AbortSignal): Promise<BoardListEntry[]>
  getBoard(boardId: number, signal?: AbortSignal): Promise<Board>
  move(boardId: number, card: BoardCard, columnId: number, sorting: number): Promise<void>
  createColumn(boardId: number, body: { title: string; color?: string }): Promise<void>
  updateColumn(boardId: number, columnId: number, patch: BoardColumnPatch): Promise<void>
  deleteColumn(boardId: number, columnId: number): Promise<void>
  orderColumns(boardId: number, columnIds: number[]): Promise<void>
  setDefaultColumn(boardId: number, columnId: number): Promise<void>
  deleteBoard(boardId: number): Promise<void>
  putSettings(boardId: number, intakeIds: number[], automation?: BoardAutomationFields, roles?: BoardRoleFields): Promise<void>
  createIssue(repoId: string, fields: CreateIssueBody, boardId?: number, columnId?: number): Promise<CreatedIssue>
}

function commonOps(base: string): Omit<BoardScope, 'kind' | 'key' | 'listBoards' | 'move' | 'deleteBoard' | 'createIssue'> {
  return {
    getBoard: async (boardId, signal) => (await api.boards.getBoard(base, boardId, signal)).data,
    createColumn: async (boardId, body) => void (await api.boards.createColumn(base, boardId, body)),
    updateColumn: async (boardId, columnId, patch) => void (await api.boards.updateColumn(base, boardId, columnId, patch)),
    deleteColumn: async (boardId, columnId) => void (await api.boards.deleteColumn(base, boardId, columnId)),
    orderColumns: async (boardId, ids) => void (await api.boards.orderColumns(base, boardId, ids)),
    setDefaultColumn: async (boardId, columnId) => void (await api.boards.setDefaultColumn(base, boardId, columnId)),
    putSettings: async (boardId, intake, automation, roles) =>
      void (await api.boards.putSettings(base, boardId, settingsBody({ intake, automation, roles }))),
  }
}

export function repoScope(repoId: string): BoardScope {
  const base = repoBoardsBase(repoId)
  return {
    kind: 'repo',
    key: `repo-${repoId}`,
    repoId,
    ...commonOps(base),
    listBoards: async (signal) => (await api.boards.listBoards(base, signal)).data ?? [],
    move: async (boardId, card, columnId, sorting) =>
      void (await api.boards.move(base, boardId, { issue_number: card.number, column_id: columnId, sorting })),
    deleteBoard: async (boardId) => void (await api.boards.deleteRepoBoard(repoId, boardId)),
    createIssue: async (toRepo, fields, boardId, columnId) => {
      const body = {
        ...fields,
        ...(boardId != null ? { board_id: boardId } : {}),
        ...(columnId != null ? { column_id: columnId } : {}),
      }
      return (await api.issues.createIssue(toRepo, body)).data
    },
  }
}

const isNotFound = (e: unknown) => (e as { statusCode?: unknown } | null)?.statusCode === 404

/** `repos` gives the client's linked repositories as last loaded; a card's move needs its repository id. */
export function clientScope(clientId: string, repos: () => readonly ClientRepo[]): BoardScope {
  const base = clientBoardsBase(clientId)
  return {
    kind: 'client',
    key: `client-${clientId}`,
    clientId,
    ...commonOps(base),
    listBoards: async (signal) => {
      try {
        return (await api.boards.listBoards(base, signal)).data ?? []
      } catch (e) {
        // A client without boards answers 404.
        if (isNotFound(e)) return []
        throw e
      }
    },
    move: async (boardId, card, columnId, sorting) => {
      const repoId = card.project_repo_id || cardRepo(card, repos())?.id
      if (!repoId) throw new Error(UNKNOWN_CARD_REPO)
      const body: BoardMoveBody = { project_repo_id: repoId, issue_number: card.number, column_id: columnId, sorting }
      await api.boards.move(base, boardId, body)
    },
    deleteBoard: async (boardId) => void (await api.boards.deleteClientBoard(clientId, boardId)),
    createIssue: async (toRepo, fields, boardId, columnId) => {
      const issue = (await api.issues.createIssue(toRepo, fields)).data
      if (boardId == null || columnId == null) return issue
      try {
        await api.boards.placeClientIssue(clientId, boardId, columnId, { project_repo_id: toRepo, issue_number: issue.number })
        return { ...issue, placed: true }
      } catch {
        return { ...issue, placed: false }
      }
    },
  }
}
