// Opens the app's new-issue sheet for a project: from "New" with the project's first board, or from the
// project overview without one.
import { toast } from 'vue-sonner'
import { api, errorMessage, repoBoardsBase } from '@/api'
import { useSidebarProjects } from '@/features/frame'
import { clientScope, flattenClientRepos, repoScope, targetBoard, type ProjectBoardEntry } from '@/features/boards'
import { openNewIssue } from '@/features/issues'
import type { Board, Project } from '@quillbank/contract'
import { refreshAll } from '@/shared/composables/useKeyedQuery'
import { issueRole, newIssuePlan, offeredColumns } from './newIssuePlan'

type ProjectRecord = Pick<Project, 'id' | 'client_id' | 'my_role' | 'repos' | 'default_board'>

/** The project's boards in repository order; a repository whose list fails adds none. */
async function projectBoards(project: ProjectRecord): Promise<ProjectBoardEntry[]> {
  const lists = await Promise.all(
    project.repos.map(async (r) => {
      try {
        const boards = (await api.boards.listBoards(repoBoardsBase(r.id))).data ?? []
        return boards.map((b) => ({ repoId: r.id, repoFullName: r.full_name, boardId: b.id, title: b.title }))
      } catch {
        return []
      }
    }),
  )
  return lists.flat()
}

/** Columns a new issue may start in, for the caller's role on this board. */
export function boardColumnsFor(board: Pick<Board, 'columns' | 'intake_column_ids' | 'qa_column_id'>, role: string) {
  const marked = board.columns.map((c) => ({
    ...c,
    is_intake: board.intake_column_ids.includes(c.id),
    is_qa: board.qa_column_id === c.id,
  }))
  const ids = new Set(offeredColumns(marked, role).map((c) => c.id))
  return board.columns.filter((c) => ids.has(c.id))
}

/** The sheet with the client scope of the project's client, no board, no columns: it offers every repository. */
export function openProjectNewIssue(project: ProjectRecord, created: () => void): boolean {
  const plan = newIssuePlan(project)
  if (plan.kind !== 'ready') return false
  const repos = flattenClientRepos([project])
  openNewIssue({
    scope: clientScope(project.client_id, () => repos),
    boardId: null,
    role: project.my_role ?? 'read',
    columns: [],
    repos,
    created,
  })
  return true
}

export function useNewIssueLauncher() {
  const sidebar = useSidebarProjects({ immediate: false })

  async function open(projectId: string): Promise<void> {
    const project = sidebar.data.value.find((p) => p.id === projectId) ?? null
    const plan = newIssuePlan(project)
    if (plan.kind === 'loading') {
      toast.info('Project is still loading')
      return
    }
    if (plan.kind === 'no-repo') {
      toast.warning('No repository to create in', { description: 'Link a repository you can write to.' })
      return
    }
    try {
      const created = () => void refreshAll()
      const entry = targetBoard(await projectBoards(project!), project!.default_board)
      if (!entry) {
        openProjectNewIssue(project!, created)
        return
      }
      const board = (await api.boards.getBoard(repoBoardsBase(entry.repoId), entry.boardId)).data
      const role = issueRole(board.my_role, project!.my_role)
      openNewIssue({
        scope: repoScope(entry.repoId),
        boardId: entry.boardId,
        role,
        columns: boardColumnsFor(board, role),
        repos: flattenClientRepos([project!]).filter((r) => r.id === entry.repoId),
        created,
      })
    } catch (e) {
      toast.error('Could not open the form', { description: errorMessage(e) })
    }
  }

  return { open }
}
