// The board move arithmetic: where a drop lands, what is sent, and the board after the move.
import type { Board, BoardCard, BoardColumn } from '@quillbank/contract'

/** The one way to name a card: issue numbers repeat across the repositories of a client board. */
export const cardKey = (card: Pick<BoardCard, 'repo_full_name' | 'number'>) => `${card.repo_full_name}#${card.number}`

export interface CardPlace {
  columnId: number
  index: number
  card: BoardCard
}

export function findCard(board: Board | null | undefined, key: string): CardPlace | null {
  for (const col of board?.columns ?? []) {
    const index = col.issues.findIndex((c) => cardKey(c) === key)
    if (index >= 0) return { columnId: col.id, index, card: col.issues[index]! }
  }
  return null
}

/** Over a card at shown position i: i in its upper half, i + 1 in its lower half. */
export function dropPositionOverCard(index: number, pointerY: number, rect: { top: number; height: number }): number {
  return pointerY < rect.top + rect.height / 2 ? index : index + 1
}

/**
 * A shown position turned into a position in the full column. With a filter, a position inside the filtered list
 * lands on that filtered card's slot; its end lands right after the last filtered card.
 */
export function fullColumnPosition(
  shownPosition: number,
  shown: readonly BoardCard[],
  full: readonly BoardCard[],
  filtered: boolean,
): number {
  if (!filtered) return shownPosition
  const indexInFull = (c: BoardCard) => full.findIndex((f) => cardKey(f) === cardKey(c))
  if (shownPosition < shown.length) return Math.max(0, indexInFull(shown[shownPosition]!))
  const last = shown[shown.length - 1]
  return last ? indexInFull(last) + 1 : full.length
}

export interface PlannedMove {
  key: string
  card: BoardCard
  fromColumnId: number
  fromIndex: number
  columnId: number
  /** Index of the card in the target column after the move, counting the whole column. */
  sorting: number
}

/** What a drop at full-column position n asks for; null when nothing would change. */
export function planMove(board: Board | null | undefined, key: string, columnId: number, position: number): PlannedMove | null {
  const from = findCard(board, key)
  const target = board?.columns.find((c) => c.id === columnId)
  if (!from || !target) return null
  const same = from.columnId === columnId
  let n = position
  // The card's own slot goes first, so everything after it moves up by one.
  if (same && from.index < n) n -= 1
  const room = same ? target.issues.length - 1 : target.issues.length
  n = Math.min(Math.max(0, n), room)
  if (same && n === from.index) return null
  return { key, card: from.card, fromColumnId: from.columnId, fromIndex: from.index, columnId, sorting: n }
}

/** The board with the card taken out of its column and put into the target at `sorting`; untouched columns keep their identity. */
export function applyMove(board: Board, key: string, columnId: number, sorting: number): Board {
  const from = findCard(board, key)
  if (!from || !board.columns.some((c) => c.id === columnId)) return board
  const columns: BoardColumn[] = board.columns.map((col) => {
    if (col.id !== from.columnId && col.id !== columnId) return col
    const issues = col.issues.filter((c) => cardKey(c) !== key)
    if (col.id === columnId) issues.splice(Math.min(Math.max(0, sorting), issues.length), 0, from.card)
    return { ...col, issues }
  })
  return { ...board, columns }
}

/** A column change from elsewhere (the issue sheet): the card goes to the end of the new column. */
export function moveCardToEnd(board: Board, key: string, columnId: number): Board {
  const from = findCard(board, key)
  const target = board.columns.find((c) => c.id === columnId)
  if (!from || !target || from.columnId === columnId) return board
  return applyMove(board, key, columnId, target.issues.length)
}

/** A field change of one card, matched by repository and number. */
export function patchCard(board: Board, key: string, patch: Partial<BoardCard>): Board {
  if (!findCard(board, key)) return board
  return {
    ...board,
    columns: board.columns.map((col) =>
      col.issues.some((c) => cardKey(c) === key)
        ? { ...col, issues: col.issues.map((c) => (cardKey(c) === key ? { ...c, ...patch } : c)) }
        : col,
    ),
  }
}

/** The cards a column shows: only those of the active sprint while the filter is on. */
export function shownCards(column: BoardColumn, sprintId: string | null): BoardCard[] {
  return sprintId === null ? column.issues : column.issues.filter((c) => c.sprint?.id === sprintId)
}

export interface KeyboardMove {
  label: string
  columnId: number
  /** Position in the full column, as a drop would give it. */
  position: number
}

/**
 * The moves the card's move menu offers, in shown terms (so they agree with what the user sees under the sprint
 * filter): up, down, top, bottom within the column and the end of each other column.
 */
export function keyboardMoves(board: Board, key: string, sprintId: string | null): KeyboardMove[] {
  const from = findCard(board, key)
  if (!from) return []
  const filtered = sprintId !== null
  const home = board.columns.find((c) => c.id === from.columnId)!
  const shown = shownCards(home, sprintId)
  const at = shown.findIndex((c) => cardKey(c) === key)
  const here = (label: string, shownPos: number): KeyboardMove => ({
    label,
    columnId: home.id,
    position: fullColumnPosition(shownPos, shown, home.issues, filtered),
  })
  const moves: KeyboardMove[] = []
  if (at > 0) moves.push(here('Move to top', 0), here('Move up', at - 1))
  if (at >= 0 && at < shown.length - 1) moves.push(here('Move down', at + 2), here('Move to bottom', shown.length))
  for (const col of board.columns) {
    if (col.id === home.id) continue
    const list = shownCards(col, sprintId)
    moves.push({
      label: `Move to ${col.title}`,
      columnId: col.id,
      position: fullColumnPosition(list.length, list, col.issues, filtered),
    })
  }
  return moves
}

/** The words a screen reader hears after a move. */
export function moveAnnouncement(board: Board, key: string): string {
  const place = findCard(board, key)
  if (!place) return ''
  const col = board.columns.find((c) => c.id === place.columnId)!
  return `#${place.card.number} moved to ${col.title}, position ${place.index + 1} of ${col.issues.length}.`
}

export function countCards(board: Board | null | undefined, sprintId: string | null): number {
  return (board?.columns ?? []).reduce((n, col) => n + shownCards(col, sprintId).length, 0)
}

/** Shown position under the pointer: the number of cards whose middle is above it (upper half i, lower half i + 1, empty space the end). */
export function dropPositionFromPointer(pointerY: number, rects: readonly { top: number; height: number }[]): number {
  let n = 0
  for (const r of rects) if (dropPositionOverCard(0, pointerY, r) === 1) n++
  return n
}

const same = (a: unknown, b: unknown) => a === b || JSON.stringify(a) === JSON.stringify(b)

/**
 * A fetched board with every unchanged card and column replaced by the copy already on screen, so a poll that
 * changes one card redraws one card.
 */
export function reuseUnchanged(prev: Board | null | undefined, next: Board): Board {
  if (!prev) return next
  const prevCols = new Map(prev.columns.map((c) => [c.id, c]))
  let allSame = prev.columns.length === next.columns.length
  const columns = next.columns.map((col, i) => {
    const old = prevCols.get(col.id)
    if (!old) return ((allSame = false), col)
    const oldCards = new Map(old.issues.map((c) => [cardKey(c), c]))
    let cardsSame = old.issues.length === col.issues.length
    const issues = col.issues.map((card, j) => {
      const o = oldCards.get(cardKey(card))
      const kept = o && same(o, card) ? o : card
      if (kept !== old.issues[j]) cardsSame = false
      return kept
    })
    const { issues: _a, ...restOld } = old
    const { issues: _b, ...restNew } = col
    if (cardsSame && same(restOld, restNew)) {
      if (old !== prev.columns[i]) allSame = false
      return old
    }
    allSame = false
    return { ...col, issues: cardsSame ? old.issues : issues }
  })
  const { columns: _c, ...restPrev } = prev
  const { columns: _d, ...restNext } = next
  if (allSame && same(restPrev, restNext)) return prev
  return { ...next, columns }
}
