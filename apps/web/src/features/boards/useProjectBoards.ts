// The boards of all a project's repositories, and the one its Board section opens.
import { computed } from 'vue'
import type { Project } from '@quillbank/contract'
import { useKeyedQuery } from '@/shared/composables/useKeyedQuery'
import { api, repoBoardsBase } from '@/api'
import { boardKeys } from './queries'

export interface ProjectBoardEntry {
  repoId: string
  repoFullName: string
  boardId: number
  title: string
}

/** The project's default board when it is among the entries, else the first. */
export function targetBoard(
  entries: readonly ProjectBoardEntry[],
  defaultBoard: Project['default_board'],
): ProjectBoardEntry | null {
  const wanted = defaultBoard
    ? entries.find((e) => e.repoId === defaultBoard.project_repo_id && String(e.boardId) === String(defaultBoard.board_id))
    : undefined
  return wanted ?? entries[0] ?? null
}

export function useProjectBoards(
  project: () => Pick<Project, 'id' | 'repos' | 'default_board'> | null,
  options: { enabled?: () => boolean } = {},
) {
  const repos = computed(() => project()?.repos ?? [])
  const key = computed(() =>
    boardKeys.projectBoards(
      project()?.id ?? 'none',
      repos.value.map((r) => r.id),
    ),
  )
  const query = useKeyedQuery<ProjectBoardEntry[] | null>(
    () => key.value,
    async ({ signal }) => {
      if (!project() || options.enabled?.() === false) return null
      // Repositories in order; one whose list fails adds nothing.
      const lists = await Promise.all(
        repos.value.map(async (r) => {
          try {
            const boards = (await api.boards.listBoards(repoBoardsBase(r.id), signal)).data ?? []
            return boards.map((b) => ({ repoId: r.id, repoFullName: r.full_name, boardId: b.id, title: b.title }))
          } catch {
            return []
          }
        }),
      )
      return lists.flat()
    },
    { default: () => null, watch: options.enabled ? [options.enabled] : [] },
  )
  const entries = computed(() => query.data.value ?? [])
  const target = computed(() => targetBoard(entries.value, project()?.default_board))
  const loaded = computed(() => query.data.value !== null)
  return { query, entries, target, loaded }
}
