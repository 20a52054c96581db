// Sprints: one Gitea milestone per repository of the scope; membership is the issue's own `sprint` field in the
// issues area, so the issue sheet, the board and the sprint page read one model.
import type { BurndownRow, Sprint, SprintProgress, SprintReport, SprintState } from '@quillbank/contract'
import type { IssueRec } from '../issues/state.ts'

export interface MilestoneRec {
  repo_id: string
  full_name: string
  number: number
  state: 'open' | 'closed'
}

export interface SprintRec {
  id: string
  name: string
  goal: string
  state: SprintState
  start_date: string
  end_date: string
  scope: 'project' | 'client'
  scope_id: string
  created_at: string
  milestones: MilestoneRec[]
  /** Points and issues in the sprint when it started. */
  committed_points: number | null
  /** Daily snapshots, one per day, oldest first. */
  snapshots: { day: string; remaining_points: number; remaining_issues: number }[]
  /** Stored when the sprint closes. */
  report: Omit<SprintReport, 'live'> | null
  final_progress: SprintProgress | null
}

export interface SprintsState {
  sprints: SprintRec[]
  sprint_next_milestone: number
  /** Repositories (full names) whose milestone writes fail: the test's way to make Gitea refuse. */
  sprint_failing_repos: string[]
}

export const sprintsState = (): SprintsState => ({ sprints: [], sprint_next_milestone: 1, sprint_failing_repos: [] })

export const CYCLE_TIME_CAP = 50
const HOUR = 3_600_000
const DAY = 24 * HOUR

export interface Member {
  repo_id: string
  issue: IssueRec
}

const points = (i: IssueRec) => i.story_points ?? 0

export function progressOf(members: readonly Member[]): SprintProgress {
  const done = members.filter((m) => m.issue.state === 'closed')
  return {
    done_points: done.reduce((n, m) => n + points(m.issue), 0),
    total_points: members.reduce((n, m) => n + points(m.issue), 0),
    done_issues: done.length,
    total_issues: members.length,
  }
}

/** The sprint as lists send it: progress is null before the start, stored once closed. */
export function sprintRecord(s: SprintRec, members: readonly Member[]): Sprint {
  const progress = s.state === 'planned' ? null : s.state === 'closed' ? s.final_progress : progressOf(members)
  return {
    id: s.id,
    name: s.name,
    goal: s.goal,
    state: s.state,
    start_date: s.start_date,
    end_date: s.end_date,
    scope: s.scope,
    scope_id: s.scope_id,
    progress,
  }
}

export const dayMs = (day: string) => Date.parse(`${day}T00:00:00Z`)
export const dayOf = (ms: number) => new Date(ms).toISOString().slice(0, 10)
export const isDay = (v: unknown): v is string => typeof v === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(v) && dayOf(dayMs(v)) === v

/** The committed points falling in a straight line from the first day to zero on the last. */
export function idealPoints(
  s: Pick<SprintRec, 'start_date' | 'end_date' | 'committed_points'>,
  day: string,
  fallback: number,
): number {
  const committed = s.committed_points ?? fallback
  const span = Math.max(1, Math.round((dayMs(s.end_date) - dayMs(s.start_date)) / DAY))
  const i = Math.max(0, Math.round((dayMs(day) - dayMs(s.start_date)) / DAY))
  return Math.max(0, Math.round(committed * (1 - i / span) * 10) / 10)
}

function remaining(members: readonly Member[]) {
  const open = members.filter((m) => m.issue.state === 'open')
  return { remaining_points: open.reduce((n, m) => n + points(m.issue), 0), remaining_issues: open.length }
}

/** Records today's snapshot of a running sprint (replacing an earlier one of the same day). */
export function takeSnapshot(s: SprintRec, members: readonly Member[], now: number): void {
  const day = dayOf(now)
  // A sprint started ahead of its first day is followed from the day it started.
  if (s.state !== 'active' || day > s.end_date) return
  const row = { day, ...remaining(members) }
  const at = s.snapshots.findIndex((r) => r.day === day)
  if (at >= 0) s.snapshots[at] = row
  else s.snapshots.push(row)
  s.snapshots.sort((a, b) => a.day.localeCompare(b.day))
}

export function burndown(s: SprintRec, members: readonly Member[], now: number): BurndownRow[] {
  if (s.state === 'planned') return []
  const rows = [...s.snapshots]
  const today = dayOf(now)
  // The running sprint's row for today is always current.
  if (s.state === 'active' && today <= s.end_date) {
    const live = { day: today, ...remaining(members) }
    const at = rows.findIndex((r) => r.day === today)
    if (at >= 0) rows[at] = live
    else rows.push(live)
  }
  const first = rows[0]?.remaining_points ?? 0
  return rows.map((r) => ({ ...r, ideal_points: idealPoints(s, r.day, first) }))
}

/** Nearest-rank percentile of sorted values. */
export function percentile(sorted: readonly number[], p: number): number | null {
  if (sorted.length === 0) return null
  const rank = Math.max(1, Math.ceil((p / 100) * sorted.length))
  return sorted[Math.min(sorted.length, rank) - 1]!
}

const closedAt = (i: IssueRec) => [...i.timeline].reverse().find((t) => t.type === 'closed')?.at ?? i.updated_at
/** When the work started: the first move out of the backlog column, if the history has one. */
const startedAt = (i: IssueRec) =>
  i.timeline.find((t) => t.type === 'moved' && !/backlog/i.test(t.detail.split('→')[1] ?? ''))?.at

export function liveReport(s: SprintRec, members: readonly Member[]): SprintReport {
  const prog = progressOf(members)
  const done = members
    .filter((m) => m.issue.state === 'closed')
    .sort((a, b) => closedAt(b.issue).localeCompare(closedAt(a.issue)))
  const sample = done.slice(0, CYCLE_TIME_CAP)
  let fallback = 0
  const hours = sample
    .map(({ issue }) => {
      const start = startedAt(issue)
      if (!start) fallback++
      return Math.max(0, (Date.parse(closedAt(issue)) - Date.parse(start ?? issue.created_at)) / HOUR)
    })
    .sort((a, b) => a - b)
  const round = (v: number | null) => (v === null ? null : Math.round(v * 10) / 10)
  return {
    live: true,
    committed_points: s.committed_points ?? prog.total_points,
    completed_points: prog.done_points,
    carried_over: prog.total_issues - prog.done_issues,
    cycle_time_p50_h: round(percentile(hours, 50)),
    cycle_time_p85_h: round(percentile(hours, 85)),
    cycle_time_sampled: sample.length,
    cycle_time_fallback: fallback,
    cycle_time_truncated: done.length > CYCLE_TIME_CAP,
    cycle_time_cap: CYCLE_TIME_CAP,
  }
}

export function report(s: SprintRec, members: readonly Member[]): SprintReport {
  return s.state === 'closed' && s.report ? { live: false, ...s.report } : liveReport(s, members)
}

/** Active first, then planned, then closed; newest start first among closed ones. */
export function sprintOrder(a: Pick<SprintRec, 'state' | 'start_date'>, b: Pick<SprintRec, 'state' | 'start_date'>): number {
  const rank = { active: 0, planned: 1, closed: 2 }
  if (a.state !== b.state) return rank[a.state] - rank[b.state]
  return a.state === 'closed' ? b.start_date.localeCompare(a.start_date) : a.start_date.localeCompare(b.start_date)
}
