// Cache keys of the pull request page.
export const pullKeys = {
  pull: (repoId: string, number: number) => `pull-${repoId}-${number}`,
  comments: (repoId: string, number: number) => `pull-comments-${repoId}-${number}`,
  commits: (repoId: string, number: number, headSha: string) => `pull-commits-${repoId}-${number}-${headSha}`,
  /** The head part stays empty until the first answer names it. */
  files: (repoId: string, number: number, headSha: string) => `pull-files-${repoId}-${number}-${headSha}`,
}

/** Polls of the pull request and its comments while the page is visible. */
export const PULL_POLL_MS = 60_000
/** Commits and files of one head commit do not change. */
export const PULL_FRESH_MS = 3_600_000
