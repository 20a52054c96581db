// What creating a project does in Gitea: a new repository, or a linked one, and the board that goes with it.
import { REPO_LABELS } from './demoGitea.ts'
import { addBoard, addLabel, boardsOf, createRepoFor, repoOf, type BoardTemplate, type GiteaModel, type GiteaRepoRec } from './giteaModel.ts'

export interface SetupInput {
  name: string
  /** The company's organisation for new repositories. */
  org: string
  createRepo: boolean
  linkRepo: string
  template: BoardTemplate | null
  addBoardAnyway: boolean
  /** The caller's own Gitea account is connected: boards are added in their name. */
  connected: boolean
  at: string
}

export interface SetupResult {
  repo: GiteaRepoRec | null
  /** The board the project's Board section opens. */
  boardId: number | null
  errors: string[]
  notices: string[]
}

export function setupProject(g: GiteaModel, i: SetupInput): SetupResult {
  const out: SetupResult = { repo: null, boardId: null, errors: [], notices: [] }
  if (i.createRepo) {
    const repo = createRepoFor(g, i.org, i.name, i.at)
    for (const [name, color] of REPO_LABELS) addLabel(g, repo.full_name, name, color)
    out.repo = repo
    if (i.template) out.boardId = addBoard(g, repo.full_name, i.template).id
    return out
  }
  if (!i.linkRepo) return out
  const repo = repoOf(g, i.linkRepo)
  if (!repo) return out
  out.repo = repo
  const existing = boardsOf(g, repo.full_name)
  out.boardId = existing[0]?.id ?? null
  if (!i.template) return out
  if (existing.length > 0 && !i.addBoardAnyway) {
    out.notices.push(`${repo.full_name} already has a board, so no ${i.template} board was added.`)
    return out
  }
  if (!i.connected) {
    out.errors.push(`The ${i.template} board was not added: connect your Gitea account first.`)
    return out
  }
  const board = addBoard(g, repo.full_name, i.template)
  out.boardId = board.id
  return out
}
