// Cache keys of the issue area.
export const issueKeys = {
  issue: (repoId: string, number: number) => `issue-${repoId}-${number}`,
  comments: (repoId: string, number: number) => `issue-comments-${repoId}-${number}`,
  timeline: (repoId: string, number: number) => `issue-timeline-${repoId}-${number}`,
  development: (repoId: string, number: number) => `issue-development-${repoId}-${number}`,
  dependencies: (repoId: string, number: number) => `issue-dependencies-${repoId}-${number}`,
  branches: (repoId: string) => `repo-branches-${repoId}`,
  assignees: (repoId: string) => `repo-assignees-${repoId}`,
  labels: (repoId: string) => `repo-labels-${repoId}`,
}
