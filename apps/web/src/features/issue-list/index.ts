// The issue list with its filters and saved views: a repository's Issues tab and a project's Work items.
export { default as RepoIssues } from './components/RepoIssues.vue'
export { default as ProjectWorkItems } from './components/ProjectWorkItems.vue'
export { type IssueListRepo } from './rows'
export { type SprintOption, type QueryOut as IssueListKeepQuery } from './filters'
