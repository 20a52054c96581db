import { describe, expect, it } from 'vitest'
import {
  applyMove,
  cardKey,
  dropPositionFromPointer,
  fullColumnPosition,
  keyboardMoves,
  moveCardToEnd,
  planMove,
  reuseUnchanged,
  shownCards,
} from '@/features/boards/boardMove'
import { board, card, column, layout } from './fixtures'

const key = (n: number, repo = 'acme/web') => `${repo}#${n}`
const fiveInOne = () => board([column(1, [card(1), card(2), card(3), card(4), card(5)]), column(2, [card(6)])])

describe('planMove', () => {
  it.each([
    ['own position', 2, 1, 1, null],
    ['directly below itself', 2, 1, 2, null],
    ['second card to after the fourth', 2, 1, 4, 3],
    ['to the top', 4, 1, 0, 0],
    ['to the end of its column', 1, 1, 5, 4],
    ['past the end is clamped', 1, 1, 99, 4],
    ['other column, top', 3, 2, 0, 0],
    ['other column, end', 3, 2, 1, 1],
  ])('%s', (_name, number, columnId, position, sorting) => {
    const plan = planMove(fiveInOne(), key(number), columnId, position)
    expect(plan?.sorting ?? null).toBe(sorting)
  })

  it('finds cards by repository and number, never the number alone', () => {
    const b = board([column(1, [card(7, { repo_full_name: 'acme/api' }), card(7)]), column(2, [])])
    const plan = planMove(b, key(7), 2, 0)
    expect(plan?.fromIndex).toBe(1)
    expect(layout(applyMove(b, key(7), 2, 0))).toEqual([[7], [7]])
    expect(applyMove(b, key(7), 2, 0).columns[0]!.issues[0]!.repo_full_name).toBe('acme/api')
  })

  it('applies the planned move and shows the card at its sorting', () => {
    const b = fiveInOne()
    const plan = planMove(b, key(2), 1, 4)!
    const after = applyMove(b, plan.key, plan.columnId, plan.sorting)
    expect(layout(after)).toEqual([[1, 3, 4, 2, 5], [6]])
    // The untouched column keeps its identity, so it is not redrawn.
    expect(after.columns[1]).toBe(b.columns[1])
  })

  it('moves to the end of another column only when it differs', () => {
    const b = fiveInOne()
    expect(layout(moveCardToEnd(b, key(1), 2))).toEqual([
      [2, 3, 4, 5],
      [6, 1],
    ])
    expect(moveCardToEnd(b, key(1), 1)).toBe(b)
    expect(moveCardToEnd(b, key(1), 9)).toBe(b)
  })
})

describe('drop position under the pointer', () => {
  const rects = [0, 50, 100].map((top) => ({ top, height: 40 }))
  it.each([
    [5, 0],
    [25, 1],
    [60, 1],
    [75, 2],
    [139, 3],
    [400, 3],
  ])('y %i gives %i', (y, pos) => expect(dropPositionFromPointer(y, rects)).toBe(pos))
  it('an empty column takes the drop at its end', () => expect(dropPositionFromPointer(10, [])).toBe(0))
})

describe('the sprint filter maps shown positions to the full column', () => {
  const s = { id: 's1', name: 'Sprint 1' }
  // Full column: 1 2(s) 3 4(s) 5; shown: 2 4.
  const full = [card(1), card(2, { sprint: s }), card(3), card(4, { sprint: s }), card(5)]
  const shown = shownCards(column(1, full), 's1')
  it.each([
    ['before the first sprint card', 0, 1],
    ['before the second', 1, 3],
    ['the end lands right after the last sprint card', 2, 4],
  ])('%s', (_n, pos, expected) => expect(fullColumnPosition(pos, shown, full, true)).toBe(expected))
  it('an empty filtered column takes the full length', () => expect(fullColumnPosition(0, [], full, true)).toBe(5))
  it('is unchanged without the filter', () => expect(fullColumnPosition(2, full, full, false)).toBe(2))
})

describe('keyboard moves', () => {
  it('offers up, down and the other columns, and each lands where it says', () => {
    const b = fiveInOne()
    const moves = keyboardMoves(b, key(3), null)
    expect(moves.map((m) => m.label)).toEqual(['Move to top', 'Move up', 'Move down', 'Move to bottom', 'Move to Col 2'])
    const land = (label: string) => {
      const m = moves.find((x) => x.label === label)!
      const plan = planMove(b, key(3), m.columnId, m.position)!
      return layout(applyMove(b, key(3), plan.columnId, plan.sorting))
    }
    expect(land('Move up')).toEqual([[1, 3, 2, 4, 5], [6]])
    expect(land('Move down')).toEqual([[1, 2, 4, 3, 5], [6]])
    expect(land('Move to bottom')).toEqual([[1, 2, 4, 5, 3], [6]])
    expect(land('Move to Col 2')).toEqual([
      [1, 2, 4, 5],
      [6, 3],
    ])
  })
  it('the first card has no up, the last no down', () => {
    const labels = (n: number) => keyboardMoves(fiveInOne(), key(n), null).map((m) => m.label)
    expect(labels(1)).not.toContain('Move up')
    expect(labels(5)).not.toContain('Move down')
  })
})

describe('reuseUnchanged', () => {
  it('keeps the objects of unchanged cards and columns', () => {
    const prev = fiveInOne()
    const next = structuredClone(prev)
    expect(reuseUnchanged(prev, next)).toBe(prev)
    next.columns[1]!.issues[0]!.title = 'Renamed'
    const merged = reuseUnchanged(prev, next)
    expect(merged).not.toBe(prev)
    expect(merged.columns[0]).toBe(prev.columns[0])
    expect(merged.columns[1]!.issues[0]!.title).toBe('Renamed')
  })
  it('takes a new order while reusing the cards', () => {
    const prev = fiveInOne()
    const next = structuredClone(prev)
    next.columns[0]!.issues.reverse()
    const merged = reuseUnchanged(prev, next)
    expect(layout(merged)).toEqual([[5, 4, 3, 2, 1], [6]])
    expect(merged.columns[0]!.issues[0]).toBe(prev.columns[0]!.issues[4])
  })
})

it('card keys join repository and number', () => expect(cardKey(card(4))).toBe('acme/web#4'))
