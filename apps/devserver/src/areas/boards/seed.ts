// Boards of the demo: one scrum or kanban board per seeded repository with its issues spread over the
// columns, a client board across repositories, and a scale fixture of 10 columns × 100 cards.
import type { BoardTemplate } from '@quillbank/contract'
import { createBoard, emptyBoards, type BoardsState, type CardRef } from './state.ts'

export interface SeedBoardRepo {
  id: string
  html_url: string
  template: BoardTemplate
  issues: { number: number; state: 'open' | 'closed' }[]
}

// Where the open cards of a board go, in turn: a long backlog, then one in each working column.
const SPREAD = [0, 0, 0, 0, 2, 4, 1, 3]

/** Open issues are spread over the columns before Done; closed ones sit in Done. */
function fill(s: BoardsState, boardId: number, refs: { ref: CardRef; closed: boolean }[]) {
  const b = s.boards.find((x) => x.id === boardId)!
  const done = b.columns.find((c) => c.title === 'Done') ?? b.columns[b.columns.length - 1]!
  const working = b.columns.filter((c) => c !== done)
  let i = 0
  for (const { ref, closed } of refs) {
    if (closed) done.cards.push(ref)
    else working[Math.min(working.length - 1, SPREAD[i++ % SPREAD.length]!)]!.cards.push(ref)
  }
}

export function seedBoards(repos: readonly SeedBoardRepo[], clientBoards: readonly { clientId: string; htmlBase: string; repos: readonly SeedBoardRepo[] }[] = []): BoardsState {
  const s = emptyBoards()
  for (const r of repos) {
    const b = createBoard(s, { kind: 'repo', repo_id: r.id }, r.template === 'kanban' ? 'Kanban' : 'Sprint board', r.template, r.html_url)
    b.intake_column_ids = [b.columns[0]!.id]
    fill(
      s,
      b.id,
      r.issues.map((i) => ({ ref: { repo_id: r.id, number: i.number }, closed: i.state === 'closed' })),
    )
  }
  for (const c of clientBoards) {
    const b = createBoard(s, { kind: 'client', client_id: c.clientId }, 'Client roadmap', 'kanban', c.htmlBase)
    b.intake_column_ids = [b.columns[0]!.id]
    // A few cards of each repository, so the board mixes them.
    fill(
      s,
      b.id,
      c.repos.flatMap((r) => r.issues.slice(0, 4).map((i) => ({ ref: { repo_id: r.id, number: i.number }, closed: i.state === 'closed' }))),
    )
  }
  return s
}

export const SCALE_COLUMNS = 10
export const SCALE_CARDS_PER_COLUMN = 100

/** A board of 10 columns with 100 cards each, for benchmarks; `numbers` needs 1,000 issue numbers of the repository. */
export function addScaleBoard(s: BoardsState, repoId: string, htmlUrl: string, numbers: readonly number[]): number {
  const b = createBoard(s, { kind: 'repo', repo_id: repoId }, 'Scale board', 'kanban', htmlUrl)
  while (b.columns.length < SCALE_COLUMNS) b.columns.push({ id: s.next_id++, title: `Stage ${b.columns.length + 1}`, color: '#6b7280', default: false, cards: [] })
  b.columns.forEach((c, i) => {
    c.cards = numbers.slice(i * SCALE_CARDS_PER_COLUMN, (i + 1) * SCALE_CARDS_PER_COLUMN).map((number) => ({ repo_id: repoId, number }))
  })
  return b.id
}
