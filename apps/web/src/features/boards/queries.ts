// Cache keys of the boards area: one key per endpoint, named once.
export const boardKeys = {
  list: (scopeKey: string) => `boards-${scopeKey}`,
  board: (scopeKey: string, boardId: number) => `board-${scopeKey}-${boardId}`,
  clientRepos: (clientId: string | null | undefined) => `client-repos-${clientId || 'none'}`,
  projectBoards: (projectId: string, repoIds: readonly string[]) => `project-boards-${projectId}:${repoIds.join(',')}`,
  qxLabels: (repoId: string) => `qx-labels-${repoId}`,
  projectLabels: (projectId: string) => `project-labels-${projectId}`,
}

/** Boards poll every 30 seconds while the page is visible. */
export const BOARD_POLL_MS = 30_000
