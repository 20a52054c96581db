import { mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import { defineComponent, h } from 'vue'
import type { Project } from '@quillbank/contract'
import { sidebarProjectRows } from '@/features/frame/projects'
import {
  afterDeletePath,
  deleteProjectText,
  legacySectionPath,
  projectNav,
  projectSection,
  useKanbanFlag,
  useProjectSpace,
} from '@/features/projects/projectSpace'
import { sectionLabel } from '@/features/projects/sections'

const ID = '0a1b2c3d-0000-4000-a000-000000000001'

describe('project sections', () => {
  it.each([
    [`/projects/${ID}`, '', 'Overview'],
    [`/projects/${ID}/`, '', 'Overview'],
    [`/projects/${ID}/board`, 'board', 'Board'],
    [`/projects/${ID}/work`, 'work', 'Work items'],
    [`/projects/${ID}/sprints/3`, 'sprints', 'Sprints'],
    [`/projects/${ID}/labels`, 'labels', 'Labels'],
    [`/projects/${ID}/repos`, 'repos', 'Repositories'],
    [`/projects/${ID}/settings`, 'settings', 'Settings'],
    [`/projects/${ID}/whatever`, 'whatever', 'Overview'],
  ])('%s is the %s section', (path, section, label) => {
    expect(projectSection(path, ID)).toBe(section)
    expect(sectionLabel(projectSection(path, ID))).toBe(label)
  })

  it.each([
    ['repos', `/projects/${ID}/repos`],
    ['issues', `/projects/${ID}/work`],
    ['sprints', `/projects/${ID}/sprints`],
    ['board', null],
    [undefined, null],
    [['repos'], null],
  ])('the old query section=%s leads to %s', (section, path) => expect(legacySectionPath(ID, section)).toBe(path))

  it('leaves Sprints out of kanban projects and dims the issue sections until issues are live', () => {
    const view = (m: 'scrum' | 'kanban', live: boolean) =>
      projectNav({ id: ID, methodology: m }, live).map((i) => `${i.label}${i.disabled ? ' (off)' : ''}`)
    expect(view('scrum', false)).toEqual([
      'Overview',
      'Board (off)',
      'Work items (off)',
      'Sprints (off)',
      'Labels',
      'Repositories',
      'Settings',
    ])
    expect(view('kanban', true)).toEqual(['Overview', 'Board', 'Work items', 'Labels', 'Repositories', 'Settings'])
  })
})

describe('deleting a project', () => {
  it.each([
    ['an internal project', { client_id: 'c1', client_is_internal: true }, true, '/internal'],
    ['a visible client', { client_id: 'c1', client_is_internal: false }, true, '/clients/c1'],
    ['a client out of sight', { client_id: 'c1', client_is_internal: false }, false, '/projects'],
  ])('after %s goes to %s', (_n, p, visible, want) => expect(afterDeletePath(p, () => visible)).toBe(want))

  it('names how many repositories it unlinks', () => {
    expect(deleteProjectText(1)).toBe(
      'Deletes the project, unlinks its 1 repository and removes their cached runs. Nothing changes in Gitea.',
    )
    expect(deleteProjectText(0)).toBe(
      'Deletes the project, unlinks its 0 repositories and removes their cached runs. Nothing changes in Gitea.',
    )
  })
})

describe('project space context', () => {
  it('fails outside a project page, and reads the kanban flag as false there', () => {
    let flag: boolean | undefined
    const Section = defineComponent({
      setup() {
        flag = useKanbanFlag().value
        useProjectSpace()
        return () => h('div')
      },
    })
    expect(() => mount(Section)).toThrow('useProjectSpace must be used inside a project page')
    expect(flag).toBe(false)
  })
})

describe('the open project in the sidebar', () => {
  const p = (id: string, name: string) => ({ id, name }) as Project
  const projects = [p('a', 'Alpha'), p('b', 'Beta'), p('c', 'Gamma')]

  it('comes first even though opening it just made it a recent one, unless it is a favourite', () => {
    const rows = (favorites: string[]) =>
      sidebarProjectRows({ projects, favorites, recents: ['c', 'b'], currentId: 'c' }).map((r) => r.id)
    expect(rows(['a'])).toEqual(['c', 'a', 'b'])
    expect(rows(['a', 'c'])).toEqual(['a', 'c', 'b'])
  })
})
