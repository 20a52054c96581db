// Boards of the demo: one scrum or kanban board per seeded repository with its issues spread over the
// columns, a client board across repositories, and a scale fixture of 10 columns × 100 cards.
import type { BoardTemplate } from '@quillbank/contract'
import { GITEA_BASE, demoIds } from '../../demo.ts'
import { sid } from '../../lib/ids.ts'
import { newIssueRec, type IssueRec, type IssuesData } from '../issues/state.ts'
import { createBoard, emptyBoards, type BoardsState, type CardRef } from './state.ts'

interface SeedBoardRepo {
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

function seedBoards(
  repos: readonly SeedBoardRepo[],
  clientBoards: readonly { clientId: string; htmlBase: string; repos: readonly SeedBoardRepo[] }[],
): BoardsState {
  const s = emptyBoards()
  for (const r of repos) {
    const b = createBoard(
      s,
      { kind: 'repo', repo_id: r.id },
      r.template === 'kanban' ? 'Kanban' : 'Sprint board',
      r.template,
      r.html_url,
    )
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
      c.repos.flatMap((r) =>
        r.issues.slice(0, 4).map((i) => ({ ref: { repo_id: r.id, number: i.number }, closed: i.state === 'closed' })),
      ),
    )
  }
  return s
}

/** [project key, repository, template, open issue numbers, closed issue numbers]: the issues of the work seed. */
const REPOS: [string, string, BoardTemplate, number[], number[]][] = [
  ['acme-store', 'acme/storefront', 'scrum', [218, 205, 224, 227, 229, 230], [210]],
  ['acme-store', 'acme/storefront-api', 'scrum', [88, 91, 93], []],
  ['acme-app', 'acme/mobile-app', 'kanban', [41, 39], [35]],
  ['greenleaf-portal', 'greenleaf/patient-portal', 'scrum', [57, 55, 60], [52]],
  ['nordic-tracking', 'nordic/tracking', 'scrum', [14], []],
  ['bf-website', 'brightforge/website', 'kanban', [95, 97], [87]],
]

export const repoIdOf = (projectKey: string, fullName: string) => sid(`repo:${projectKey}:${fullName}`)

export function seed(): Partial<BoardsState> {
  const repos = REPOS.map(([project, full, template, open, closed]) => ({
    id: repoIdOf(project, full),
    html_url: `${GITEA_BASE}/${full}`,
    template,
    issues: [
      ...open.map((number) => ({ number, state: 'open' as const })),
      ...closed.map((number) => ({ number, state: 'closed' as const })),
    ],
  }))
  const acme = repos.filter(
    (r) => r.id === repoIdOf('acme-store', 'acme/storefront') || r.id === repoIdOf('acme-app', 'acme/mobile-app'),
  )
  return seedBoards(repos, [{ clientId: demoIds.client('acme'), htmlBase: `${GITEA_BASE}/acme`, repos: acme }])
}

export const SCALE_COLUMNS = 10
export const SCALE_CARDS_PER_COLUMN = 100

/** A board of 10 columns with 100 cards each, for benchmarks; `numbers` needs 1,000 issue numbers of the repository. */
export function addScaleBoard(s: BoardsState, repoId: string, htmlUrl: string, numbers: readonly number[]): number {
  const b = createBoard(s, { kind: 'repo', repo_id: repoId }, 'Scale board', 'kanban', htmlUrl)
  while (b.columns.length < SCALE_COLUMNS)
    b.columns.push({ id: s.board_next_id++, title: `Stage ${b.columns.length + 1}`, color: '#6b7280', default: false, cards: [] })
  b.columns.forEach((c, i) => {
    c.cards = numbers
      .slice(i * SCALE_CARDS_PER_COLUMN, (i + 1) * SCALE_CARDS_PER_COLUMN)
      .map((number) => ({ repo_id: repoId, number }))
  })
  return b.id
}

/** A stored issue of the scale fixture: numbered from 1001, with fields cycling through their values. */
function scaleIssue(number: number, at: string): IssueRec {
  return newIssueRec({
    number,
    author: { id: 0, login: 'dmitri' },
    created_at: at,
    title: `Scale issue ${number}: check the layout with a long enough title`,
    type: (['bug', 'feature', 'task', 'chore'] as const)[number % 4]!,
    priority: (['low', 'medium', 'high', 'urgent'] as const)[number % 4]!,
    story_points: (number % 5) + 1,
    labels: ['frontend'],
    assignees: ['dmitri'],
  })
}

/**
 * The demo with a 10 × 100 board on acme/storefront-api, which the Acme storefront's Board section opens. Its
 * 1,000 issues are stored issues of the repository like any other, so moves close and reopen them alike.
 */
export function withScaleBoard<
  S extends BoardsState & {
    issues: IssuesData
    projects: { id: string; default_board?: { project_repo_id: string; board_id: number } }[]
  },
>(s: S): S {
  const repoId = repoIdOf('acme-store', 'acme/storefront-api')
  const numbers = Array.from({ length: SCALE_COLUMNS * SCALE_CARDS_PER_COLUMN }, (_, i) => 1001 + i)
  const repo = s.issues.repos.find((r) => r.id === repoId)
  if (repo) {
    const at = repo.issues[0]?.created_at ?? new Date(0).toISOString()
    repo.issues.push(...numbers.filter((n) => !repo.issues.some((i) => i.number === n)).map((n) => scaleIssue(n, at)))
    repo.next_number = Math.max(repo.next_number, numbers.at(-1)! + 1)
  }
  const id = addScaleBoard(s, repoId, `${GITEA_BASE}/acme/storefront-api`, numbers)
  const project = s.projects.find((p) => p.id === demoIds.project('acme-store'))
  if (project) project.default_board = { project_repo_id: repoId, board_id: id }
  return s
}
