// The sprint vocabulary: states, percentages, progress and range texts, hours, back targets, default dates,
// day labels, the ideal issues line and the sheet's checks. Plain functions, so every screen says the same.
import type { BurndownRow, SprintProgress, SprintReport, SprintState } from '@quillbank/contract'

export type SprintScope = 'project' | 'client'

export const SPRINT_STATE_LABELS: Record<SprintState, string> = { planned: 'Planned', active: 'Active', closed: 'Closed' }

/** Active solid, planned secondary, closed outlined. */
export const SPRINT_BADGE_CLASS: Record<SprintState, string> = {
  active: 'border-transparent bg-primary text-primary-foreground',
  planned: 'border-transparent bg-secondary text-secondary-foreground',
  closed: 'border-border text-muted-foreground',
}

export const stateLabel = (state: string) => SPRINT_STATE_LABELS[state as SprintState] ?? state

/** A whole percent, capped at 100; 0 of nothing is 0. */
export function percent(part: number, whole: number): number {
  if (!(whole > 0)) return 0
  return Math.min(100, Math.round((part / whole) * 100))
}

export interface ProgressView {
  points: string
  issues: string
  /** The bar's value. */
  value: number
  /** Both texts, or "Not started". */
  text: string
}

export function progressView(progress: SprintProgress | null | undefined): ProgressView {
  if (!progress) return { points: '', issues: '', value: 0, text: 'Not started' }
  const points = `${progress.done_points} of ${progress.total_points} points`
  const issues = `${progress.done_issues} of ${progress.total_issues} issues`
  const value =
    progress.total_points > 0
      ? percent(progress.done_points, progress.total_points)
      : percent(progress.done_issues, progress.total_issues)
  return { points, issues, value, text: `${points} · ${issues}` }
}

/** A YYYY-MM-DD date as a UTC time, or null. */
export function readDay(day: string | null | undefined): number | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(day ?? '')
  if (!m) return null
  const t = Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]))
  return Number.isNaN(t) ? null : t
}

const DAY_MONTH = new Intl.DateTimeFormat('en-GB', { day: 'numeric', month: 'short', timeZone: 'UTC' })

/** "7 Jan", or the value as given when it is not a date. */
export function dayLabel(day: string): string {
  const t = readDay(day)
  return t === null ? day : DAY_MONTH.format(t)
}

/** "29 Dec to 11 Jan 2027" (the end year only when the years differ); empty when a date is missing. */
export function rangeLabel(start: string | null | undefined, end: string | null | undefined): string {
  const a = readDay(start)
  const b = readDay(end)
  if (a === null || b === null) return ''
  const ya = new Date(a).getUTCFullYear()
  const yb = new Date(b).getUTCFullYear()
  return `${DAY_MONTH.format(a)} to ${DAY_MONTH.format(b)}${ya !== yb ? ` ${yb}` : ''}`
}

const oneDecimal = (v: number) => String(Math.round(v * 10) / 10)

/** Cycle time: "-" when missing, hours below two days, else days. */
export function hoursText(hours: number | null | undefined): string {
  if (hours === null || hours === undefined || !Number.isFinite(hours)) return '-'
  return hours < 48 ? `${oneDecimal(hours)} h` : `${oneDecimal(hours / 24)} d`
}

/** Where a sprint's scope lists its sprints. */
export function backTarget(scope: SprintScope | string, id: string): string {
  const safe = encodeURIComponent(id)
  return scope === 'client' ? `/clients/${safe}?tab=sprints` : `/projects/${safe}?section=sprints`
}

const pad = (n: number) => String(n).padStart(2, '0')
/** A local date as YYYY-MM-DD. */
export const isoDay = (d: Date) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`

/** A new sprint runs from the next Monday (a week on when today is Monday) to the Sunday 13 days later. */
export function defaultDates(today: Date = new Date()): { start: string; end: string } {
  const ahead = (8 - today.getDay()) % 7 || 7
  const start = new Date(today.getFullYear(), today.getMonth(), today.getDate() + ahead)
  const end = new Date(start.getFullYear(), start.getMonth(), start.getDate() + 13)
  return { start: isoDay(start), end: isoDay(end) }
}

/** The straight line from the first day's open issues to none on the last row, one decimal. */
export function idealIssues(rows: readonly Pick<BurndownRow, 'remaining_issues'>[]): number[] {
  const present = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v)
  const start = present(rows[0]?.remaining_issues)
    ? rows[0].remaining_issues
    : (rows.find((r) => present(r.remaining_issues))?.remaining_issues ?? 0)
  const d = Math.max(1, rows.length - 1)
  return rows.map((_, i) => Math.round(start * (1 - i / d) * 10) / 10)
}

export interface SprintForm {
  name: string
  goal: string
  start_date: string
  end_date: string
}

export type SprintFormErrors = Partial<Record<keyof SprintForm, string>>

/** Every problem at once. */
export function checkSprintForm(form: SprintForm): SprintFormErrors {
  const errors: SprintFormErrors = {}
  if (!form.name.trim()) errors.name = 'Name is required.'
  if (!form.start_date) errors.start_date = 'Pick a start date.'
  if (!form.end_date) errors.end_date = 'Pick an end date.'
  else if (form.start_date && form.end_date < form.start_date)
    errors.end_date = 'The end date must be on or after the start date.'
  return errors
}

export { listOrder, selectableOrder, uniqueById } from './order'

export const issueNoun = (n: number) => (n === 1 ? 'issue' : 'issues')

/** The note under the report's cycle times, or empty when it has nothing to say. */
export function cycleTimeNote(r: SprintReport | null | undefined): string {
  if (!r || !(r.cycle_time_fallback > 0 || r.cycle_time_truncated)) return ''
  let text = `Cycle time is based on ${r.cycle_time_sampled} ${issueNoun(r.cycle_time_sampled)}`
  if (r.cycle_time_fallback > 0)
    text += `; ${r.cycle_time_fallback} never left the backlog column, so their time runs from creation`
  if (r.cycle_time_truncated) text += ` (capped at the ${r.cycle_time_cap} most recent)`
  return `${text}.`
}

/** The picker's button. */
export const addButtonText = (n: number) => (n === 0 ? 'Add issues' : `Add ${n} ${issueNoun(n)}`)

/** The sheet's note after Gitea refused some repositories. */
export const failedReposText = (repos: readonly { repo_full_name: string }[]) =>
  `The sprint was saved, but Gitea did not update these repositories: ${repos.map((r) => r.repo_full_name).join(', ')}. Check your access to them, then edit the sprint to retry.`
