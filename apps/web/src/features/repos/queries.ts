// Cache keys of the repositories area: one key per endpoint and arguments.
export const repoKeys = {
  branches: (repoId: string) => `branches-${repoId}`,
  commits: (repoId: string, branch: string) => `commits-${repoId}-${branch}`,
  pulls: (repoId: string, state: string) => `pulls-${repoId}-${state}`,
  runs: (repoId: string, branch: string, status: string, page: number) => `runs-${repoId}-${branch}-${status}-${page}`,
  /** Every runs page of a repository, for refetching after a change. */
  runsPrefix: (repoId: string) => `runs-${repoId}-`,
}

/** Lists of a repository refresh this often while the page is visible. */
export const REPO_POLL_MS = 30_000
