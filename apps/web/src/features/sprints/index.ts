// The sprints area's public face.
export { default as SprintsTab } from './components/SprintsTab.vue'
export { default as SprintPage } from './components/SprintPage.vue'
export { useSprintOptions } from './composables/useSprintOptions'
export { useSprintScope, useSprintColumnCheck, type ScopeRepo } from './composables/useSprints'
export { sprintBoardHooks } from './boardHooks'
export { sprintKeys } from './queries'
export {
  SPRINT_STATE_LABELS,
  backTarget,
  dayLabel,
  defaultDates,
  hoursText,
  percent,
  progressView,
  rangeLabel,
  stateLabel,
} from './sprints'
