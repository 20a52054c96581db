// The projects area's public face: other areas, pages and the app import only what is listed here.
export { default as FavoriteStar } from './components/FavoriteStar.vue'
export { default as LinkRepoSheet } from './components/LinkRepoSheet.vue'
export { default as ProjectDeleteDialog } from './components/ProjectDeleteDialog.vue'
export { default as ProjectGiteaNote } from './components/ProjectGiteaNote.vue'
export { default as ProjectHeader } from './components/ProjectHeader.vue'
export { default as ProjectList } from './components/ProjectList.vue'
export { default as ProjectSectionNav } from './components/ProjectSectionNav.vue'
export { default as ProjectSheet } from './components/ProjectSheet.vue'
export { default as BoardTemplateField } from './components/BoardTemplateField.vue'
export { default as ProjectOverview } from './components/overview/ProjectOverview.vue'
export { default as ProjectCi } from './components/overview/ProjectCi.vue'
export { default as StatCard } from './components/overview/StatCard.vue'
export { default as ProjectSettings } from './components/settings/ProjectSettings.vue'
export { default as MembersList } from './components/settings/MembersList.vue'
export { useProjectFavorites } from './composables/useProjectFavorites'
export {
  giteaErrorView,
  isGiteaNotConfigured,
  reachErrorText,
  toastGiteaError,
  useGiteaStatus,
  useProjects,
  GITEA_NOT_CONFIGURED_NOTE,
  runDotState,
  runDuration,
  runInProgress,
  runKey,
  runLabel,
  shortCommit,
  workflowFileName,
} from './composables/useProjects'
export { filterProjects, hasProjectFilters, projectFiltersQuery, readProjectFilters } from './projectList'
export type { ProjectFilters, ProjectKind } from './projectList'
export {
  legacySectionPath,
  projectNav,
  projectSection,
  provideProjectSpace,
  useKanbanFlag,
  useProjectSpace,
} from './projectSpace'
export { isProjectPageActive, projectPages, sectionLabel } from './sections'
export { fetchProjectList, projectKeys, useProjectList } from './queries'
