// Cache keys of the issue lists and their saved views.
export const issueListKeys = {
  options: (repoIds: readonly string[]) => `issue-list-options-${repoIds.join(',')}`,
  views: (scope: string, scopeId: string) => `views-${scope}-${scopeId}`,
}
