// The project list's filters: read from and written to the URL query, applied in the client.
import type { LocationQuery, LocationQueryRaw } from 'vue-router'
import type { Project } from '@quillbank/contract'

export type ProjectKind = 'all' | 'client' | 'internal'

export interface ProjectFilters {
  client: string
  q: string
  kind: ProjectKind
}

const first = (v: LocationQuery[string] | undefined): string => {
  const x = Array.isArray(v) ? v[0] : v
  return typeof x === 'string' ? x : ''
}

/** `kind=internal` is only for callers who see every client; anything unknown reads as all. */
export function readProjectFilters(query: LocationQuery, scopeAll: boolean): ProjectFilters {
  const kind = first(query.kind)
  return {
    client: first(query.client),
    q: first(query.q),
    kind: kind === 'client' || (kind === 'internal' && scopeAll) ? kind : 'all',
  }
}

/** The whole query from the three values; defaults are left out. */
export function projectFiltersQuery(f: ProjectFilters): LocationQueryRaw {
  const out: LocationQueryRaw = {}
  if (f.client) out.client = f.client
  const q = f.q.trim()
  if (q) out.q = q
  if (f.kind !== 'all') out.kind = f.kind
  return out
}

export function filterProjects(list: readonly Project[], f: Pick<ProjectFilters, 'q' | 'kind'>): Project[] {
  const q = f.q.trim().toLowerCase()
  return list.filter(
    (p) =>
      (f.kind === 'all' || p.client_is_internal === (f.kind === 'internal')) &&
      (q === '' || `${p.name} ${p.client_name}`.toLowerCase().includes(q)),
  )
}

export const hasProjectFilters = (f: ProjectFilters) => f.client !== '' || f.q.trim() !== '' || f.kind !== 'all'
