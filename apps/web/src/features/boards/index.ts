// The boards area's public face.
export { default as BoardView } from './components/BoardView.vue'
export { default as WorkCard } from './components/WorkCard.vue'
export { default as RepoBoard } from './components/RepoBoard.vue'
export { default as ProjectBoardSection } from './components/ProjectBoardSection.vue'
export { default as ProjectLabels } from './components/ProjectLabels.vue'
export { default as QxLabelsNotice } from './components/QxLabelsNotice.vue'
export { repoScope, clientScope, type BoardScope } from './scope'
export { useProjectBoards, targetBoard, type ProjectBoardEntry } from './useProjectBoards'
export { useClientRepos } from './useBoard'
export {
  setBoardIssueHooks,
  type BoardIssueHooks,
  type BoardIssueChange,
  type OpenIssueContext,
  type NewIssueContext,
} from './hooks'
export { cardKey } from './boardMove'
export {
  boardRole,
  cardRole,
  flattenClientRepos,
  sheetMode,
  isQxLabel,
  mergeLabels,
  dueChip,
  safeHref,
  type ClientRepo,
} from './boardRules'
export { boardKeys } from './queries'
export { useQxLabelStatus } from './qxLabels'
