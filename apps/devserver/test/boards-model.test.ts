import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import type { BoardCard } from '@quillbank/contract'
import { addScaleBoard } from '../src/areas/boards/seed.ts'
import {
  BoardError,
  boardView,
  createBoard,
  deleteColumn,
  emptyBoards,
  moveCard,
  orderColumns,
  putSettings,
  type BoardIssues,
  type CardRef,
} from '../src/areas/boards/state.ts'

function issues(numbers: number[]) {
  const states = new Map(numbers.map((n) => [n, 'open' as 'open' | 'closed']))
  const src: BoardIssues = {
    card: (ref: CardRef) =>
      states.has(ref.number)
        ? ({
            number: ref.number,
            title: `Issue ${ref.number}`,
            state: states.get(ref.number)!,
            repo_full_name: 'acme/web',
          } as unknown as BoardCard)
        : undefined,
    setState: (ref, state) => void states.set(ref.number, state),
  }
  return { src, states }
}

const ref = (number: number): CardRef => ({ repo_id: 'r1', number })

function scrum() {
  const s = emptyBoards()
  const b = createBoard(s, { kind: 'repo', repo_id: 'r1' }, 'Main', 'scrum', 'https://gitea.test/acme/web')
  const [backlog, , doing, , qa, done] = b.columns
  backlog!.cards = [1, 2, 3, 4].map(ref)
  qa!.cards = [ref(5)]
  return { s, b, backlog: backlog!, doing: doing!, qa: qa!, done: done! }
}
const numbers = (cards: CardRef[]) => cards.map((c) => c.number)
const code = (fn: () => void) => {
  try {
    fn()
  } catch (e) {
    return (e as BoardError).code
  }
  return 'ok'
}

describe('board model', () => {
  it('moves by sorting, and Done closes and reopens the issue', () => {
    const { b, backlog, done } = scrum()
    const { src, states } = issues([1, 2, 3, 4, 5])
    moveCard(b, ref(2), backlog.id, 3, 'dev', src)
    assert.deepEqual(numbers(backlog.cards), [1, 3, 4, 2])
    moveCard(b, ref(1), done.id, 0, 'dev', src)
    assert.equal(states.get(1), 'closed')
    assert.equal(boardView(b, src, 'dev', () => undefined).columns.at(-1)!.issues[0]!.state, 'closed')
    moveCard(b, ref(1), backlog.id, 0, 'dev', src)
    assert.equal(states.get(1), 'open')
  })

  it('QA moves only the cards in the QA column; others may not move at all', () => {
    const { b, backlog, qa, done } = scrum()
    const { src } = issues([1, 2, 3, 4, 5])
    assert.equal(
      code(() => moveCard(b, ref(1), qa.id, 0, 'qa', src)),
      'qa_column_only',
    )
    assert.equal(
      code(() => moveCard(b, ref(5), done.id, 0, 'qa', src)),
      'ok',
    )
    assert.equal(
      code(() => moveCard(b, ref(2), backlog.id, 0, 'pm', src)),
      'move_not_allowed',
    )
    assert.equal(
      code(() => moveCard(b, ref(2), backlog.id, -1, 'dev', src)),
      'validation_failed',
    )
  })

  it('deleting a column sends its cards to the default column and clears settings that named it', () => {
    const { b, backlog, qa } = scrum()
    assert.equal(
      code(() => deleteColumn(b, backlog.id)),
      'gitea_conflict',
    )
    deleteColumn(b, qa.id)
    assert.deepEqual(numbers(backlog.cards), [1, 2, 3, 4, 5])
    assert.equal(b.qa_column_id, null)
  })

  it('orders columns only by a full permutation; settings keep out what the caller may not send', () => {
    const { b } = scrum()
    const ids = b.columns.map((c) => c.id)
    assert.equal(
      code(() => orderColumns(b, ids.slice(1))),
      'validation_failed',
    )
    orderColumns(b, [...ids].reverse())
    assert.deepEqual(
      b.columns.map((c) => c.id),
      [...ids].reverse(),
    )
    assert.equal(
      code(() => putSettings(b, { intake_column_ids: [ids[0]], qa_column_id: null }, 'pm')),
      'move_not_allowed',
    )
    putSettings(b, { intake_column_ids: [ids[0]] }, 'pm')
    assert.deepEqual(b.intake_column_ids, [ids[0]])
  })

  it('the scale board holds 10 columns of 100 cards', () => {
    const s = emptyBoards()
    const id = addScaleBoard(
      s,
      'r1',
      'https://gitea.test/x',
      Array.from({ length: 1000 }, (_, i) => i + 1),
    )
    const b = s.boards.find((x) => x.id === id)!
    assert.deepEqual(
      b.columns.map((c) => c.cards.length),
      Array(10).fill(100),
    )
  })
})
