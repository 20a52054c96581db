// Sprint orders, apart from the texts: the app loads sprint options at start-up for boards.
import type { Sprint } from '@quillbank/contract'

const RANK: Record<string, number> = { active: 0, planned: 1, closed: 2 }
const startOf = (s: Pick<Sprint, 'start_date'>) => s.start_date ?? ''

/** The sprints list: active, planned, closed; the open ones by start, the closed newest first. */
export function listOrder<T extends Pick<Sprint, 'state' | 'start_date'>>(list: readonly T[]): T[] {
  return [...list].sort((a, b) => {
    const r = (RANK[a.state] ?? 3) - (RANK[b.state] ?? 3)
    if (r !== 0) return r
    return a.state === 'closed' ? startOf(b).localeCompare(startOf(a)) : startOf(a).localeCompare(startOf(b))
  })
}

/** Sprint options: active, planned, closed, each newest start first. */
export function selectableOrder<T extends Pick<Sprint, 'state' | 'start_date'>>(list: readonly T[]): T[] {
  return [...list].sort((a, b) => (RANK[a.state] ?? 3) - (RANK[b.state] ?? 3) || startOf(b).localeCompare(startOf(a)))
}

export function uniqueById<T extends { id: string }>(list: readonly T[]): T[] {
  const seen = new Set<string>()
  return list.filter((s) => !seen.has(s.id) && (seen.add(s.id), true))
}
