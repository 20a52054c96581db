import { describe, expect, it } from 'vitest'
import type { SprintReport } from '@quillbank/contract'
import {
  backTarget,
  checkSprintForm,
  cycleTimeNote,
  dayLabel,
  defaultDates,
  hoursText,
  idealIssues,
  listOrder,
  percent,
  progressView,
  rangeLabel,
  selectableOrder,
} from '@/features/sprints/sprints'

describe('default dates of a new sprint', () => {
  it.each([
    ['a Monday', new Date(2027, 0, 4), '2027-01-11', '2027-01-24'],
    ['a Wednesday', new Date(2027, 0, 6), '2027-01-11', '2027-01-24'],
    ['a Sunday', new Date(2027, 0, 10), '2027-01-11', '2027-01-24'],
    ['the last days of a year', new Date(2026, 11, 29), '2027-01-04', '2027-01-17'],
  ])('on %s', (_, today, start, end) => {
    expect(defaultDates(today)).toEqual({ start, end })
  })
})

describe('the sprint sheet’s checks', () => {
  const form = { name: 'Sprint 16', goal: '', start_date: '2027-01-11', end_date: '2027-01-24' }
  it.each([
    ['a sound form', form, {}],
    ['the same day', { ...form, end_date: '2027-01-11' }, {}],
    [
      'an end before the start',
      { ...form, end_date: '2027-01-10' },
      { end_date: 'The end date must be on or after the start date.' },
    ],
    [
      'an empty form, all at once',
      { name: '  ', goal: '', start_date: '', end_date: '' },
      { name: 'Name is required.', start_date: 'Pick a start date.', end_date: 'Pick an end date.' },
    ],
  ])('%s', (_, f, errors) => {
    expect(checkSprintForm(f)).toEqual(errors)
  })
})

describe('the ideal issues line', () => {
  const rows = (...values: (number | null)[]) => values.map((v) => ({ remaining_issues: v as number }))
  it.each([
    ['five rows from 8', rows(8, 7, 7, 3, 1), [8, 6, 4, 2, 0]],
    ['one row', rows(5), [5]],
    ['three rows, one decimal', rows(5, 5, 5), [5, 2.5, 0]],
    ['a first row without a value', rows(null, 6, 4), [6, 3, 0]],
    ['no rows', rows(), []],
  ])('%s', (_, r, line) => {
    expect(idealIssues(r)).toEqual(line)
  })
})

describe('texts', () => {
  it.each([
    [20, '20 h'],
    [60, '2.5 d'],
    [47.94, '47.9 h'],
    [48, '2 d'],
    [null, '-'],
  ])('%s hours read %s', (h, text) => {
    expect(hoursText(h)).toBe(text)
  })

  it.each([
    [0, 0, 0],
    [3, -1, 0],
    [1, 3, 33],
    [2, 3, 67],
    [9, 4, 100],
  ])('%s of %s is %s%', (part, whole, p) => {
    expect(percent(part, whole)).toBe(p)
  })

  it.each([
    ['2027-01-11', '2027-01-24', '11 Jan to 24 Jan'],
    ['2026-12-29', '2027-01-11', '29 Dec to 11 Jan 2027'],
    ['2027-01-11', null, ''],
  ])('%s to %s reads "%s"', (a, b, text) => {
    expect(rangeLabel(a, b)).toBe(text)
  })

  it('labels days, keeping what is not a date', () => {
    expect([dayLabel('2027-01-04'), dayLabel('day 3')]).toEqual(['4 Jan', 'day 3'])
  })

  it('words progress by points, by issues when there are no points, or not started', () => {
    expect(progressView({ done_points: 3, total_points: 8, done_issues: 1, total_issues: 4 })).toEqual({
      points: '3 of 8 points',
      issues: '1 of 4 issues',
      value: 38,
      text: '3 of 8 points · 1 of 4 issues',
    })
    expect(progressView({ done_points: 0, total_points: 0, done_issues: 1, total_issues: 4 }).value).toBe(25)
    expect(progressView(null)).toMatchObject({ text: 'Not started', value: 0 })
  })

  it('notes how the cycle time was sampled', () => {
    const r: SprintReport = {
      live: false,
      committed_points: 0,
      completed_points: 0,
      carried_over: 0,
      cycle_time_p50_h: 1,
      cycle_time_p85_h: 2,
      cycle_time_sampled: 1,
      cycle_time_fallback: 0,
      cycle_time_truncated: false,
      cycle_time_cap: 50,
    }
    expect(cycleTimeNote(r)).toBe('')
    expect(cycleTimeNote({ ...r, cycle_time_fallback: 1 })).toBe(
      'Cycle time is based on 1 issue; 1 never left the backlog column, so their time runs from creation.',
    )
    expect(cycleTimeNote({ ...r, cycle_time_sampled: 50, cycle_time_truncated: true })).toBe(
      'Cycle time is based on 50 issues (capped at the 50 most recent).',
    )
  })

  it('points back to the scope’s sprints', () => {
    expect([backTarget('client', 'c 1'), backTarget('project', 'p1')]).toEqual([
      '/clients/c%201?tab=sprints',
      '/projects/p1?section=sprints',
    ])
  })
})

describe('orders', () => {
  const s = (id: string, state: 'planned' | 'active' | 'closed', start: string) => ({ id, state, start_date: start })
  const list = [
    s('c1', 'closed', '2026-10-01'),
    s('p2', 'planned', '2027-02-01'),
    s('c2', 'closed', '2026-11-01'),
    s('a', 'active', '2027-01-01'),
    s('p1', 'planned', '2027-01-15'),
  ]
  it('lists active, planned by start, closed newest first', () => {
    expect(listOrder(list).map((x) => x.id)).toEqual(['a', 'p1', 'p2', 'c2', 'c1'])
  })
  it('offers active, planned, closed, each newest first', () => {
    expect(selectableOrder(list).map((x) => x.id)).toEqual(['a', 'p2', 'p1', 'c2', 'c1'])
  })
})
