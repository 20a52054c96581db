import { mount } from '@vue/test-utils'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, nextTick } from 'vue'
import type { Board } from '@quillbank/contract'
import { ApiError } from '@/api'
import { clearAll } from '@/shared/composables/useKeyedQuery'
import type { BoardScope } from '@/features/boards/scope'
import { useBoard } from '@/features/boards/useBoard'
import { board, card, column, layout } from './fixtures'

const toast = vi.hoisted(() => ({ error: vi.fn(), success: vi.fn() }))
vi.mock('vue-sonner', () => ({ toast }))

interface Pending<T> {
  resolve: (v: T) => void
  reject: (e: unknown) => void
}

/** A scope whose answers the test hands out one by one. */
function fakeScope() {
  const gets: Pending<Board>[] = []
  const moves: (Pending<void> & { args: unknown[] })[] = []
  const scope = {
    kind: 'repo',
    key: 'repo-r1',
    repoId: 'r1',
    listBoards: async () => [{ id: 7, title: 'Main' }],
    getBoard: () => new Promise<Board>((resolve, reject) => gets.push({ resolve, reject })),
    move: (...args: unknown[]) => new Promise<void>((resolve, reject) => moves.push({ resolve, reject, args })),
  } as unknown as BoardScope
  return { scope, gets, moves }
}

const flush = async () => {
  for (let i = 0; i < 8; i++) await Promise.resolve()
  await nextTick()
}

function setup() {
  const fake = fakeScope()
  let api!: ReturnType<typeof useBoard>
  mount(
    defineComponent({
      setup() {
        api = useBoard(
          () => fake.scope,
          () => null,
        )
        return () => null
      },
    }),
  )
  return { ...fake, api: () => api }
}

const start = () => board([column(1, [card(1), card(2), card(3)]), column(2, [card(4)])])

beforeEach(() => {
  clearAll()
  toast.error.mockClear()
})

describe('optimistic moves', () => {
  it('a poll that answers with the old order during the move does not undo it; the fetch after the move does count', async () => {
    const { api, gets, moves } = setup()
    await flush()
    gets[0]!.resolve(start())
    await flush()
    const b = api()

    // A poll is running when the user drops.
    void b.board.refresh()
    const moving = b.moveCard('acme/web#1', 2, 1)
    expect(layout(b.board.data.value!)).toEqual([
      [2, 3],
      [4, 1],
    ])
    expect(moves[0]!.args.slice(0, 1).concat(moves[0]!.args.slice(2))).toEqual([7, 2, 1])

    gets[1]!.resolve(start())
    await flush()
    expect(layout(b.board.data.value!)).toEqual([
      [2, 3],
      [4, 1],
    ])
    // Polls are skipped while the move holds the board.
    await b.board.refresh({ background: true })
    expect(gets).toHaveLength(2)

    moves[0]!.resolve()
    await moving
    await flush()
    expect(gets).toHaveLength(3)
    const server = board([column(1, [card(2), card(3)]), column(2, [card(1), card(4)])])
    gets[2]!.resolve(server)
    await flush()
    expect(layout(b.board.data.value!)).toEqual([
      [2, 3],
      [1, 4],
    ])
  })

  it('a failed move puts the board back exactly and names the card and the reason', async () => {
    const { api, gets, moves } = setup()
    await flush()
    const before = start()
    gets[0]!.resolve(before)
    await flush()
    const b = api()
    const shown = b.board.data.value
    const moving = b.moveCard('acme/web#3', 1, 0)
    expect(layout(b.board.data.value!)).toEqual([[3, 1, 2], [4]])
    moves[0]!.reject(new ApiError('no', { statusCode: 403, data: { error: 'no', code: 'move_not_allowed' } }))
    expect(await moving).toBe(false)
    expect(b.board.data.value).toBe(shown)
    expect(toast.error).toHaveBeenCalledWith('Could not move #3', { description: 'Only developers can move cards.' })
  })

  it('a drop on its own place sends nothing', async () => {
    const { api, gets, moves } = setup()
    await flush()
    gets[0]!.resolve(start())
    await flush()
    expect(await api().moveCard('acme/web#2', 1, 2)).toBe(false)
    expect(moves).toHaveLength(0)
  })
})
