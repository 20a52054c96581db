import { describe, expect, it } from 'vitest'
import type { Project } from '@quillbank/contract'
import { filterProjects, hasProjectFilters, projectFiltersQuery, readProjectFilters } from '@/features/projects/projectList'

describe('project list filters', () => {
  it.each([
    ['nothing', {}, true, { client: '', q: '', kind: 'all' }],
    ['all three', { client: 'c1', q: 'shop', kind: 'client' }, false, { client: 'c1', q: 'shop', kind: 'client' }],
    ['internal with every client in sight', { kind: 'internal' }, true, { client: '', q: '', kind: 'internal' }],
    ['internal without', { kind: 'internal' }, false, { client: '', q: '', kind: 'all' }],
    ['an unknown kind', { kind: 'secret' }, true, { client: '', q: '', kind: 'all' }],
    ['repeated keys: the first counts', { q: ['a', 'b'] }, true, { client: '', q: 'a', kind: 'all' }],
  ])('reads %s', (_n, query, scopeAll, want) => expect(readProjectFilters(query, scopeAll)).toEqual(want))

  it.each([
    [{ client: '', q: '', kind: 'all' as const }, {}],
    [
      { client: 'c1', q: '  shop ', kind: 'all' as const },
      { client: 'c1', q: 'shop' },
    ],
    [{ client: '', q: '   ', kind: 'internal' as const }, { kind: 'internal' }],
  ])('writes %o as %o, leaving defaults out', (f, want) => expect(projectFiltersQuery(f)).toEqual(want))

  const p = (name: string, client_name: string, client_is_internal = false) =>
    ({ id: name, name, client_name, client_is_internal }) as Project
  const list = [p('Storefront', 'Acme Outdoor'), p('Website', 'Studio', true), p('Portal', 'Greenleaf')]
  const names = (f: { q: string; kind: 'all' | 'client' | 'internal' }) => filterProjects(list, f).map((x) => x.name)

  it.each([
    [{ q: '', kind: 'all' as const }, ['Storefront', 'Website', 'Portal']],
    [{ q: '', kind: 'internal' as const }, ['Website']],
    [{ q: '', kind: 'client' as const }, ['Storefront', 'Portal']],
    [{ q: ' ACME ', kind: 'all' as const }, ['Storefront']],
    [{ q: 'acme storefront', kind: 'all' as const }, []],
    [{ q: 'storefront acme', kind: 'all' as const }, ['Storefront']],
    [{ q: 'studio', kind: 'client' as const }, []],
  ])('keeps what matches %o', (f, want) => expect(names(f)).toEqual(want))

  it('knows when any filter is set', () => {
    expect(hasProjectFilters({ client: '', q: ' ', kind: 'all' })).toBe(false)
    expect(hasProjectFilters({ client: '', q: '', kind: 'client' })).toBe(true)
  })
})
