// The sidebar's project list: which projects show, in which order, and their colours.
import type { Project } from '@quillbank/contract'

/** Project ids are UUIDs: eight hex digits, a hyphen, then 27 hex digits or hyphens. */
const PROJECT_ID = /^[0-9a-f]{8}-[0-9a-f-]{27}$/i

/** The open project's id, from a path under /projects/ whose id has the right form. */
export function currentProjectId(path: string, idParam: unknown): string | null {
  if (!path.startsWith('/projects/')) return null
  const id = Array.isArray(idParam) ? idParam[0] : idParam
  return typeof id === 'string' && PROJECT_ID.test(id) ? id : null
}

export interface SidebarProjectRow {
  id: string
  /** Missing while the open project's record has not arrived (shown as "Project"). */
  project: Project | null
}

export interface SidebarProjectInput {
  projects: readonly Project[]
  favorites: readonly string[]
  recents: readonly string[]
  currentId: string | null
}

const byName = (a: Project, b: Project) => a.name.localeCompare(b.name, 'en', { sensitivity: 'base' })

/**
 * Favourites by name, then up to three recent projects that are not favourites; with neither, the first five;
 * the open project first when it is not already listed.
 */
export function sidebarProjectRows(input: SidebarProjectInput): SidebarProjectRow[] {
  const byId = new Map(input.projects.map((p) => [p.id, p]))
  const favIds = new Set(input.favorites)
  const favs = input.favorites
    .filter((id, i, all) => all.indexOf(id) === i)
    .map((id) => byId.get(id))
    .filter((p): p is Project => !!p)
    .sort(byName)
  const recent = input.recents
    .filter((id, i, all) => all.indexOf(id) === i && !favIds.has(id) && id !== input.currentId)
    .map((id) => byId.get(id))
    .filter((p): p is Project => !!p)
    .slice(0, 3)
  let list: Project[] = [...favs, ...recent]
  if (list.length === 0) list = input.projects.slice(0, 5)
  const rows: SidebarProjectRow[] = list.map((p) => ({ id: p.id, project: p }))
  const cur = input.currentId
  if (cur && !rows.some((r) => r.id === cur)) rows.unshift({ id: cur, project: byId.get(cur) ?? null })
  return rows
}

/** h = h × 31 + code for each character, as an unsigned 32-bit number. */
export function projectHash(text: string): number {
  let h = 0
  for (let i = 0; i < text.length; i++) h = (Math.imul(h, 31) + text.charCodeAt(i)) >>> 0
  return h
}

export function projectHue(text: string): number {
  return projectHash(text) % 360
}

export const PROJECT_TINTS = ['muted', 'secondary', 'accent', 'primary', 'success', 'warning'] as const
export type ProjectTint = (typeof PROJECT_TINTS)[number]

export function projectTint(text: string): ProjectTint {
  return PROJECT_TINTS[projectHash(text) % 6]
}

/** Tile classes per tint; written out in full so the style sheet keeps them. */
export const TINT_CLASSES: Record<ProjectTint, string> = {
  muted: 'bg-muted text-muted-foreground',
  secondary: 'bg-secondary text-secondary-foreground',
  accent: 'bg-accent text-accent-foreground',
  primary: 'bg-primary/20 text-primary',
  success: 'bg-success/20 text-success',
  warning: 'bg-warning/20 text-warning',
}
