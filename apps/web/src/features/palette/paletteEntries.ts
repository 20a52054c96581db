// The palette's list, built from what the user typed. No scoring: sources keep their own order.
import type { Issue, Project } from '@quillbank/contract'

export type PaletteIcon = 'recent-page' | 'recent-issue' | 'page' | 'project' | 'issue' | 'sign-out'

export interface PaletteEntry {
  id: string
  group: string
  label: string
  hint?: string
  icon?: PaletteIcon
  /** A route to push, or a command. */
  to?: string
  command?: 'sign-out'
}

export interface PalettePage {
  key: string
  label: string
  path: string
}

export interface PaletteRecent {
  key: string
  kind: 'page' | 'issue'
  title: string
  subtitle: string
  to: string
}

export interface PaletteSources {
  query: string
  recent: readonly PaletteRecent[]
  pages: readonly PalettePage[]
  projects: readonly Pick<Project, 'id' | 'name' | 'client_name'>[]
  workItems: readonly PaletteWorkItem[]
}

export type PaletteWorkItem = Pick<Issue, 'number' | 'title' | 'repo_full_name'> & { project_id: string; project_repo_id: string }

export const RECENT_SHOWN = 5
export const PROJECTS_SHOWN = 6
export const WORK_ITEMS_KEPT = 8
export const SIGN_OUT_LABEL = 'Sign out'

export const normaliseQuery = (q: string) => q.trim().toLowerCase()

const matches = (q: string, text: string) => q === '' || text.toLowerCase().includes(q)

export const repoShortName = (fullName: string) => fullName.slice(fullName.lastIndexOf('/') + 1)

export function workItemTarget(i: Pick<PaletteWorkItem, 'project_id' | 'project_repo_id' | 'number'>): string {
  return `/projects/${i.project_id}/work?issue=${i.project_repo_id}:${i.number}`
}

export function paletteEntries(s: PaletteSources): PaletteEntry[] {
  const q = normaliseQuery(s.query)
  const out: PaletteEntry[] = []
  if (q === '') {
    for (const r of s.recent.slice(0, RECENT_SHOWN)) {
      out.push({
        id: `recent:${r.key}`,
        group: 'Recent',
        label: r.title,
        hint: r.subtitle,
        icon: r.kind === 'issue' ? 'recent-issue' : 'recent-page',
        to: r.to,
      })
    }
  }
  for (const p of s.pages)
    if (matches(q, p.label)) out.push({ id: `page:${p.key}`, group: 'Go to', label: p.label, icon: 'page', to: p.path })
  let projects = 0
  for (const p of s.projects) {
    if (projects >= PROJECTS_SHOWN) break
    if (!matches(q, `${p.name} ${p.client_name ?? ''}`)) continue
    projects++
    out.push({
      id: `project:${p.id}`,
      group: 'Projects',
      label: p.name,
      hint: p.client_name,
      icon: 'project',
      to: `/projects/${p.id}`,
    })
  }
  for (const i of s.workItems) {
    out.push({
      id: `issue:${i.project_repo_id}:${i.number}`,
      group: 'Work items',
      label: `${repoShortName(i.repo_full_name)}#${i.number} ${i.title}`,
      icon: 'issue',
      to: workItemTarget(i),
    })
  }
  if (matches(q, SIGN_OUT_LABEL))
    out.push({ id: 'command:sign-out', group: 'Commands', label: SIGN_OUT_LABEL, icon: 'sign-out', command: 'sign-out' })
  return out
}

/** Groups in the order of their first entry, each with the entries' indexes in the whole list. */
export function groupEntries(
  entries: readonly PaletteEntry[],
): { group: string; items: { entry: PaletteEntry; index: number }[] }[] {
  const groups: { group: string; items: { entry: PaletteEntry; index: number }[] }[] = []
  entries.forEach((entry, index) => {
    let g = groups.find((x) => x.group === entry.group)
    if (!g) groups.push((g = { group: entry.group, items: [] }))
    g.items.push({ entry, index })
  })
  return groups
}

/** Arrow keys stop at the ends. */
export function moveSelection(index: number, delta: 1 | -1, count: number): number {
  if (count === 0) return 0
  return Math.min(count - 1, Math.max(0, index + delta))
}

/** The issues of a search answer that can be opened in a project, at most eight. */
export function workResults(items: readonly Partial<Issue>[]): PaletteWorkItem[] {
  return items
    .filter((i): i is Issue & { project_id: string; project_repo_id: string } => !!i.project_id && !!i.project_repo_id)
    .slice(0, WORK_ITEMS_KEPT)
    .map((i) => ({
      number: i.number,
      title: i.title,
      repo_full_name: i.repo_full_name,
      project_id: i.project_id,
      project_repo_id: i.project_repo_id,
    }))
}

export function emptyText(query: string): string {
  return `Nothing matches “${query.trim()}”. Try a shorter search.`
}
