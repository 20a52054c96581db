// What creating a project does in Gitea: a new repository, or a linked one, and the board that goes with it.
import { QX_LABELS } from '@quillbank/contract'
import { addLabels, createRepoFor, repoOf, type BoardTemplate, type GiteaModel, type GiteaRepoRec } from './giteaModel.ts'

/** A repository's boards: the boards area keeps those of linked repositories, the Gitea model the others. */
export interface RepoBoards {
  /** With the project repository's id, the boards area's boards of it. */
  list(fullName: string, repoId?: string): { id: number; title: string }[]
  /** Adds a board to a linked repository; answers its id. */
  add(repoId: string, fullName: string, template: BoardTemplate): number
  /** A repository gets linked: its own boards move to the boards area. */
  adopt(repoId: string, fullName: string): void
}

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

/** `repoIdFor` names the project repository before its boards are made. */
export function setupProject(g: GiteaModel, boards: RepoBoards, i: SetupInput, repoIdFor: (full: string) => string): SetupResult {
  const out: SetupResult = { repo: null, boardId: null, errors: [], notices: [] }
  if (i.createRepo) {
    const repo = createRepoFor(g, i.org, i.name, i.at)
    // A repository made here starts with the type and priority labels.
    addLabels(g, repo.full_name, QX_LABELS)
    out.repo = repo
    if (i.template) out.boardId = boards.add(repoIdFor(repo.full_name), repo.full_name, i.template)
    return out
  }
  if (!i.linkRepo) return out
  const repo = repoOf(g, i.linkRepo)
  if (!repo) return out
  out.repo = repo
  const repoId = repoIdFor(repo.full_name)
  boards.adopt(repoId, repo.full_name)
  const existing = boards.list(repo.full_name, repoId)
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
  out.boardId = boards.add(repoId, repo.full_name, i.template)
  return out
}
