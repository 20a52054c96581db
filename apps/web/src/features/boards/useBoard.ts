// One board's data: the board list, the shown board, live refresh, optimistic moves and column actions.
import { computed, ref } from 'vue'
import { toast } from 'vue-sonner'
import type { Board, BoardListEntry } from '@quillbank/contract'
import { api } from '@/api'
import { useKeyedQuery, type KeyedQuery } from '@/shared/composables/useKeyedQuery'
import { useVisiblePolling } from '@/shared/composables/useLive'
import { toastGiteaError } from '@/features/projects'
import { applyMove, moveAnnouncement, moveCardToEnd, patchCard, planMove, reuseUnchanged } from './boardMove'
import { flattenClientRepos, shownBoardId, type ClientRepo } from './boardRules'
import type { BoardIssueChange } from './hooks'
import { BOARD_POLL_MS, boardKeys } from './queries'
import { UNKNOWN_CARD_REPO, type BoardScope } from './scope'

/** The client's linked repositories with the caller's role in each. */
export function useClientRepos(clientId: () => string | undefined) {
  return useKeyedQuery<ClientRepo[]>(
    () => boardKeys.clientRepos(clientId()),
    async ({ signal }) => {
      const id = clientId()
      if (!id) return []
      return flattenClientRepos((await api.projects.list({ client_id: id }, signal)).data ?? [])
    },
    { default: () => [] },
  )
}

export function toastMoveError(number: number, e: unknown): void {
  const title = `Could not move #${number}`
  // Raised before any request: the card names no repository of this client.
  if (e instanceof Error && e.message === UNKNOWN_CARD_REPO) toast.error(title, { description: e.message })
  else toastGiteaError(title, e)
}

export function useBoard(scope: () => BoardScope, fixedBoardId: () => number | null | undefined) {
  const picked = ref<number | null>(null)
  const list = useKeyedQuery<BoardListEntry[]>(
    () => boardKeys.list(scope().key),
    ({ signal }) => scope().listBoards(signal),
    { default: () => [] },
  )
  const boardId = computed(() => shownBoardId(list.data.value, fixedBoardId(), picked.value))
  const hasBoardChoice = computed(() => fixedBoardId() == null && list.data.value.length > 1)

  const board: KeyedQuery<Board | null> = useKeyedQuery<Board | null>(
    () => (boardId.value === null ? `board-${scope().key}-none` : boardKeys.board(scope().key, boardId.value)),
    async ({ signal }): Promise<Board | null> => {
      const id = boardId.value
      if (id === null) return null
      const next = await scope().getBoard(id, signal)
      // Read after the await: by then `board` exists. Unchanged cards keep their objects, so they are not redrawn.
      return reuseUnchanged(board.data.value, next)
    },
    { default: () => null },
  )
  const data = computed(() => board.data.value)

  useVisiblePolling(() => {
    void list.refresh({ background: true })
    void board.refresh({ background: true })
  }, BOARD_POLL_MS)

  const announcement = ref('')

  /** Hold → apply → send → release; on failure the board goes back exactly as it was. */
  async function moveCard(key: string, columnId: number, position: number): Promise<boolean> {
    const before = board.data.value
    const id = boardId.value
    const plan = planMove(before, key, columnId, position)
    if (!before || id === null || !plan) return false
    const release = board.hold()
    board.mutate((b) => (b ? applyMove(b, key, plan.columnId, plan.sorting) : b))
    announcement.value = moveAnnouncement(board.data.value!, key)
    try {
      await scope().move(id, plan.card, plan.columnId, plan.sorting)
      release()
      void board.refresh()
      return true
    } catch (e) {
      release()
      board.mutate(() => before)
      announcement.value = `Could not move #${plan.card.number}. It is back where it was.`
      toastMoveError(plan.card.number, e)
      return false
    }
  }

  const busy = ref(false)

  /** A column or board action: one at a time, then the board as the server has it. */
  async function runAction(errorTitle: string, action: () => Promise<void>, success?: string): Promise<boolean> {
    if (busy.value) return false
    busy.value = true
    try {
      await action()
      if (success) toast.success(success)
      return true
    } catch (e) {
      toastGiteaError(errorTitle, e)
      return false
    } finally {
      busy.value = false
      void board.refresh()
    }
  }

  function applyIssueChange(change: BoardIssueChange): void {
    if (change.kind === 'patch') board.mutate((b) => (b ? patchCard(b, change.key, change.patch) : b))
    else if (change.kind === 'column') board.mutate((b) => (b ? moveCardToEnd(b, change.key, change.columnId) : b))
    else void board.refresh()
  }

  async function deleteBoard(): Promise<boolean> {
    const id = boardId.value
    if (id === null) return false
    busy.value = true
    try {
      await scope().deleteBoard(id)
      toast.success('Board deleted')
      picked.value = null
      await list.refresh()
      return true
    } catch (e) {
      toastGiteaError('Could not delete the board', e)
      return false
    } finally {
      busy.value = false
    }
  }

  return {
    list,
    board,
    data,
    boardId,
    picked,
    hasBoardChoice,
    moveCard,
    runAction,
    applyIssueChange,
    deleteBoard,
    busy,
    announcement,
  }
}
