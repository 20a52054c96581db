// Issues: the issue sheet, the new-issue sheet, the shared vocabulary and the small chips.
export { default as IssueSheet } from './components/IssueSheet.vue'
export { default as IssueSheetHost } from './components/IssueSheetHost.vue'
export { default as NewIssueSheet } from './components/NewIssueSheet.vue'
export { default as IssueDevBadges } from './components/IssueDevBadges.vue'
export { default as IssueLabelChip } from './components/IssueLabelChip.vue'
export { openIssue, openNewIssue, closeIssue, issueStub, parseIssueParam, type OpenIssueRequest } from './openIssue'
export { branchName, pullStateLabel, reviewLabel, ciLabel } from './development'
export * from './vocabulary'
export { useRepoPeople, useQxLabels } from './composables/useRepoPeople'
export { issueKeys } from './queries'
export type {
  IssueBoardColumn,
  IssueScope,
  IssueClientRepo,
  BoardIssueContext,
  BoardNewIssueContext,
  IssueBoardChange,
} from './types'
export { issueBoardHooks } from './openIssue'
