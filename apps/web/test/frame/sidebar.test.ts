import { beforeEach, describe, expect, it } from 'vitest'
import type { Project } from '@quillbank/contract'
import { currentProjectId, projectHash, projectHue, projectTint, sidebarProjectRows } from '@/features/frame/projects'
import { isProjectPageActive, projectPages } from '@/features/projects/sections'
import {
  OLD_SIDEBAR_HIDDEN_KEY,
  SIDEBAR_HIDDEN_KEY,
  SIDEBAR_SECTIONS_KEY,
  forgetSectionStates,
  readSectionStates,
  readSidebarHidden,
  useSectionStates,
  writeSidebarHidden,
} from '@/features/frame/sidebarState'

const project = (id: string, name: string, extra: Partial<Project> = {}): Project => ({
  id,
  name,
  notes: '',
  client_id: 'c',
  client_name: 'Client',
  client_is_internal: false,
  owner_only: false,
  methodology: 'scrum',
  repos: [],
  ...extra,
})

const P = ['p1 Zeta', 'p2 alpha', 'p3 Beta', 'p4 Gamma', 'p5 Delta', 'p6 Epsilon', 'p7 Eta'].map((s) => {
  const [id, name] = s.split(' ')
  return project(id, name)
})
const ids = (rows: { id: string }[]) => rows.map((r) => r.id)

describe('the sidebar project list', () => {
  it('lists favourites by name, then up to three recent non-favourites', () => {
    const rows = sidebarProjectRows({
      projects: P,
      favorites: ['p1', 'p3'],
      recents: ['p3', 'p7', 'p6', 'p5', 'p4'],
      currentId: null,
    })
    expect(ids(rows)).toEqual(['p3', 'p1', 'p7', 'p6', 'p5'])
  })

  it('falls back to the first five projects when there are neither favourites nor recents', () => {
    expect(ids(sidebarProjectRows({ projects: P, favorites: [], recents: [], currentId: null }))).toEqual([
      'p1',
      'p2',
      'p3',
      'p4',
      'p5',
    ])
  })

  it('skips favourites and recents the user can no longer see', () => {
    expect(ids(sidebarProjectRows({ projects: P, favorites: ['gone'], recents: ['gone2', 'p2'], currentId: null }))).toEqual([
      'p2',
    ])
  })

  it('puts the open project first when it is not listed, as a stub while its record is missing', () => {
    const rows = sidebarProjectRows({ projects: P, favorites: ['p1'], recents: [], currentId: 'p6' })
    expect(ids(rows)).toEqual(['p6', 'p1'])
    expect(rows[0].project?.name).toBe('Epsilon')
    const stub = sidebarProjectRows({ projects: [], favorites: [], recents: [], currentId: 'x9' })
    expect(stub).toEqual([{ id: 'x9', project: null }])
    expect(ids(sidebarProjectRows({ projects: P, favorites: ['p1'], recents: [], currentId: 'p1' }))).toEqual(['p1'])
  })

  it('knows the open project only from a project path with a well-formed id', () => {
    const id = '0f8fad5b-d9cb-469f-a165-70867728950e'
    expect(currentProjectId(`/projects/${id}/board`, id)).toBe(id)
    expect(currentProjectId(`/projects/${id.toUpperCase()}`, id.toUpperCase())).toBe(id.toUpperCase())
    expect(currentProjectId('/projects/12', '12')).toBeNull()
    expect(currentProjectId(`/clients/${id}`, id)).toBeNull()
    expect(currentProjectId('/projects/', undefined)).toBeNull()
  })

  it('derives hue and tint from the 31-multiplier hash as an unsigned 32-bit number', () => {
    expect(projectHash('')).toBe(0)
    expect(projectHash('a')).toBe(97)
    expect(projectHash('ab')).toBe(97 * 31 + 98)
    // Long texts wrap around 2^32 instead of losing precision.
    let h = 0
    for (const c of 'x'.repeat(40)) h = Number((BigInt(h) * 31n + BigInt(c.charCodeAt(0))) % 2n ** 32n)
    expect(projectHash('x'.repeat(40))).toBe(h)
    expect(projectHue('x'.repeat(40))).toBe(h % 360)
    expect(projectTint('a')).toBe(['muted', 'secondary', 'accent', 'primary', 'success', 'warning'][97 % 6])
  })

  it('lists a project’s pages, without sprints for kanban', () => {
    expect(projectPages({ id: 'p', methodology: 'scrum' }).map((p) => p.label)).toEqual([
      'Overview',
      'Board',
      'Work items',
      'Sprints',
      'Labels',
      'Repositories',
      'Settings',
    ])
    expect(projectPages({ id: 'p', methodology: 'kanban' }).map((p) => p.key)).not.toContain('sprints')
    const [overview, board] = projectPages({ id: 'p' })
    expect(isProjectPageActive(overview, '/projects/p')).toBe(true)
    expect(isProjectPageActive(overview, '/projects/p/board')).toBe(false)
    expect(isProjectPageActive(board, '/projects/p/board/x')).toBe(true)
  })
})

describe('what the sidebar remembers', () => {
  beforeEach(() => forgetSectionStates())

  it('reads the hidden flag and drops the older key', () => {
    localStorage.setItem(OLD_SIDEBAR_HIDDEN_KEY, 'true')
    expect(readSidebarHidden()).toBe(false)
    expect(localStorage.getItem(OLD_SIDEBAR_HIDDEN_KEY)).toBeNull()
    writeSidebarHidden(true)
    expect(localStorage.getItem(SIDEBAR_HIDDEN_KEY)).toBe('1')
    expect(readSidebarHidden()).toBe(true)
    writeSidebarHidden(false)
    expect(localStorage.getItem(SIDEBAR_HIDDEN_KEY)).toBe('0')
  })

  it('treats a missing section as open and stores changes as a JSON object', () => {
    const s = useSectionStates()
    expect(s.isOpen('projects')).toBe(true)
    s.setOpen('projects', false)
    expect(s.isOpen('projects')).toBe(false)
    expect(s.isOpen('clients')).toBe(true)
    expect(JSON.parse(localStorage.getItem(SIDEBAR_SECTIONS_KEY)!)).toEqual({ projects: false })
  })

  it.each(['not json', '[true]', '"x"', 'null', '{"a":"no","b":false}'])('survives a stored value of %s', (raw) => {
    localStorage.setItem(SIDEBAR_SECTIONS_KEY, raw)
    const states = readSectionStates()
    expect(states).toEqual(raw.startsWith('{') ? { b: false } : {})
  })
})
