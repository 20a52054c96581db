// The work area's public face: other areas, pages and the app import only what is listed here.
export { default as HomeCiSection } from './components/HomeCiSection.vue'
export { default as HomeFollowUps } from './components/HomeFollowUps.vue'
export { default as HomeIssueSection } from './components/HomeIssueSection.vue'
export { default as HomeProjectRow } from './components/HomeProjectRow.vue'
export { default as MyWorkSection } from './components/MyWorkSection.vue'
export { default as WorkSectionCard } from './components/WorkSectionCard.vue'
export { useMyWork } from './composables/useMyWork'
export { useToday } from './composables/useToday'
export {
  CI_POLL_MS,
  WORK_POLL_MS,
  PRIORITY_LABELS,
  TYPE_LABELS,
  dueThisWeek,
  formatLongDate,
  greeting,
  isOverdue,
  priorityLabel,
  readLocalDate,
  typeLabel,
} from './work'
export { workKeys } from './queries'
export { default as CiMark } from './components/CiMark.vue'
export { default as IssueTypeIcon } from './components/IssueTypeIcon.vue'
export { default as PriorityChip } from './components/PriorityChip.vue'
export { addDays, datePart, formatDue, localDate } from './work'
