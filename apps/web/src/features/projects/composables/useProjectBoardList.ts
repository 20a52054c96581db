// The boards of every repository of a project, in repository order, and the one the Board section opens.
import { computed, type ComputedRef } from 'vue'
import type { Project } from '@quillbank/contract'
import { useKeyedQuery } from '@/shared/composables/useKeyedQuery'
import { api } from '@/api'
import { projectKeys } from '../queries'
import { targetBoard, type ProjectBoardEntry } from '../projectSettings'

export function useProjectBoardList(project: ComputedRef<Project | null>, enabled: ComputedRef<boolean>) {
  const repos = computed(() => project.value?.repos ?? [])
  const query = useKeyedQuery<ProjectBoardEntry[]>(
    () =>
      projectKeys.boards(
        project.value?.id ?? '',
        repos.value.map((r) => r.id),
      ),
    async ({ signal }) => {
      if (!enabled.value || repos.value.length === 0) return []
      const lists = await Promise.all(
        repos.value.map((r) =>
          api.projects.projectRepoBoards(r.id, signal).then(
            (reply) =>
              (Array.isArray(reply.data) ? reply.data : []).map((b) => ({
                repoId: r.id,
                repoFullName: r.full_name,
                boardId: Number(b.id),
                title: b.title,
              })),
            // A repository whose boards cannot be read adds none.
            () => [] as ProjectBoardEntry[],
          ),
        ),
      )
      return lists.flat()
    },
    { default: () => [], watch: [enabled] },
  )
  const target = computed(() => targetBoard(query.data.value, project.value?.default_board))
  const loaded = computed(() => query.status.value === 'success')
  return { boards: query.data, target, loaded, query }
}
