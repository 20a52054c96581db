import { describe, expect, it, vi } from 'vitest'
import { withRecentItem, type RecentItem } from '@/features/frame'
import { createChoices, menuKey, filterClients, issueProjects } from '@/features/palette/createChoices'
import {
  emptyText,
  groupEntries,
  moveSelection,
  paletteEntries,
  workResults,
  type PaletteSources,
} from '@/features/palette/paletteEntries'
import { createWorkSearch } from '@/features/palette/workSearch'

const recent = Array.from({ length: 7 }, (_, i) => ({
  key: `page:/p${i}`,
  kind: 'page' as const,
  title: `Recent ${i}`,
  subtitle: '',
  to: `/p${i}`,
}))
const pages = [
  { key: 'home', label: 'Home', path: '/' },
  { key: 'clients', label: 'Clients', path: '/clients' },
  { key: 'inbox', label: 'Inbox', path: '/notifications' },
  { key: 'settings', label: 'Settings', path: '/settings' },
]
const projects = Array.from({ length: 9 }, (_, i) => ({
  id: `p${i}`,
  name: `Site ${i}`,
  client_name: i === 0 ? 'Harbour' : 'Acme',
}))
const sources = (query: string, over: Partial<PaletteSources> = {}): PaletteSources => ({
  query,
  recent,
  pages,
  projects,
  workItems: [],
  ...over,
})

describe('palette entries', () => {
  it('shows at most five recent items before the pages on an empty query', () => {
    const entries = paletteEntries(sources(''))
    expect(entries.slice(0, 6).map((e) => e.group)).toEqual(['Recent', 'Recent', 'Recent', 'Recent', 'Recent', 'Go to'])
    expect(groupEntries(entries).map((g) => [g.group, g.items.length])).toEqual([
      ['Recent', 5],
      ['Go to', 4],
      ['Projects', 6],
      ['Commands', 1],
    ])
  })

  it.each([
    ['s', ['Clients', 'Settings'], 6, true],
    ['  HARB ', [], 1, false],
    ['sign', [], 0, true],
    ['zzz', [], 0, false],
  ])('query %j: pages %j, %i projects, sign out %s, no recent', (q, wantPages, wantProjects, signOut) => {
    const entries = paletteEntries(sources(q))
    expect(entries.some((e) => e.group === 'Recent')).toBe(false)
    expect(entries.filter((e) => e.group === 'Go to').map((e) => e.label)).toEqual(wantPages)
    expect(entries.filter((e) => e.group === 'Projects')).toHaveLength(wantProjects)
    expect(entries.some((e) => e.command === 'sign-out')).toBe(signOut)
  })

  it('matches a project by its client name and labels work items by repository short name', () => {
    const entries = paletteEntries(
      sources('harbour', {
        workItems: [{ number: 7, title: 'Fix it', repo_full_name: 'acme/web-shop', project_id: 'p1', project_repo_id: 'r1' }],
      }),
    )
    expect(entries.map((e) => [e.group, e.label, e.hint, e.to])).toEqual([
      ['Projects', 'Site 0', 'Harbour', '/projects/p0'],
      ['Work items', 'web-shop#7 Fix it', undefined, '/projects/p1/work?issue=r1:7'],
    ])
  })

  it('keeps only openable work items, at most eight', () => {
    const items = [
      { number: 1, title: 'no project', repo_full_name: 'a/b', project_repo_id: 'r' },
      ...Array.from({ length: 10 }, (_, i) => ({
        number: i + 2,
        title: 't',
        repo_full_name: 'a/b',
        project_id: 'p',
        project_repo_id: 'r',
      })),
    ]
    const out = workResults(items)
    expect(out).toHaveLength(8)
    expect(out[0].number).toBe(2)
  })

  it('stops the selection at the ends and words the empty list', () => {
    expect([moveSelection(0, -1, 3), moveSelection(2, 1, 3), moveSelection(1, 1, 3), moveSelection(0, 1, 0)]).toEqual([
      0, 2, 2, 0,
    ])
    expect(emptyText('  zz ')).toBe('Nothing matches “zz”. Try a shorter search.')
  })
})

describe('work-item search', () => {
  function harness() {
    vi.useFakeTimers()
    const calls: { q: string; resolve: (v: unknown[]) => void; signal: AbortSignal }[] = []
    const states: { results: { number: number }[]; searching: boolean }[] = []
    const s = createWorkSearch({
      search: (q, signal) => new Promise((resolve) => calls.push({ q, resolve: resolve as (v: unknown[]) => void, signal })),
      onChange: (st) => states.push(st),
    })
    return { s, calls, last: () => states[states.length - 1] }
  }
  const hit = (n: number) => ({ number: n, title: 't', repo_full_name: 'a/b', project_id: 'p', project_repo_id: 'r' })

  it('starts nothing for one character and one request for a fast typist, 250 ms after the last key', () => {
    const { s, calls } = harness()
    s.change('a')
    vi.advanceTimersByTime(1000)
    expect(calls).toHaveLength(0)
    for (const q of ['ab', 'abc', 'abcd']) {
      s.change(q)
      vi.advanceTimersByTime(100)
    }
    expect(calls).toHaveLength(0)
    vi.advanceTimersByTime(149)
    expect(calls).toHaveLength(0)
    vi.advanceTimersByTime(1)
    expect(calls.map((c) => c.q)).toEqual(['abcd'])
    vi.useRealTimers()
  })

  it('drops a late answer to an older query and aborts it', async () => {
    const { s, calls, last } = harness()
    s.change('old')
    vi.advanceTimersByTime(250)
    expect(last().searching).toBe(true)
    s.change('new')
    vi.advanceTimersByTime(250)
    expect(calls[0].signal.aborted).toBe(true)
    calls[1].resolve([hit(2)])
    await Promise.resolve()
    calls[0].resolve([hit(1)])
    await Promise.resolve()
    expect(last()).toMatchObject({ searching: false, results: [{ number: 2 }] })
    s.reset()
    expect(last().results).toEqual([])
    vi.useRealTimers()
  })
})

describe('create choices', () => {
  const access = (perms: string[], canWriteIssues = false) => ({ can: (p: string) => perms.includes(p), canWriteIssues })
  it.each([
    [[], true, ['issue']],
    [
      ['projects.write', 'scope.all', 'clients.read', 'clients.write'],
      true,
      ['issue', 'internal-project', 'client-project', 'client'],
    ],
    [['projects.write', 'clients.read'], false, ['client-project']],
    [['projects.write', 'scope.all'], false, ['internal-project']],
    [['clients.write'], false, ['client']],
    [['clients.read', 'projects.read'], false, []],
  ])('permissions %j with issue writing %s offer %j', (perms, issues, want) => {
    expect(createChoices(access(perms, issues)).map((c) => c.key)).toEqual(want)
  })

  it('moves with wrapping arrows and takes numbered choices, only in the menu and without modifiers', () => {
    const k = (key: string, mod = false) => ({ key, metaKey: false, ctrlKey: mod, altKey: false })
    expect(menuKey(k('ArrowDown'), 'menu', 3, 2)).toEqual({ move: 0 })
    expect(menuKey(k('ArrowUp'), 'menu', 3, 0)).toEqual({ move: 2 })
    expect(menuKey(k('2'), 'menu', 3, 0)).toEqual({ take: 1 })
    expect(menuKey(k('4'), 'menu', 3, 0)).toBeNull()
    expect(menuKey(k('1', true), 'menu', 3, 0)).toBeNull()
    expect(menuKey(k('1'), 'issue', 3, 0)).toBeNull()
  })

  it('offers writable projects with repositories and non-internal clients', () => {
    const p = (id: string, my_role: 'read' | 'dev' | undefined, repos: number) => ({
      id,
      my_role,
      repos: Array.from({ length: repos }, () => ({}) as never),
    })
    expect(issueProjects([p('a', 'dev', 1), p('b', 'read', 2), p('c', undefined, 1), p('d', 'dev', 0)]).map((x) => x.id)).toEqual(
      ['a'],
    )
    expect(
      filterClients([{ name: 'Internal', is_internal: true }, { name: 'Acme' }, { name: 'Beta' }], 'ac').map((c) => c.name),
    ).toEqual(['Acme'])
  })
})

describe('recent items', () => {
  it('pushes the oldest out with a ninth item and moves a repeated key to the front', () => {
    const item = (n: number): RecentItem => ({ key: `k${n}`, kind: 'page', title: `${n}`, subtitle: '', to: '/', at: n })
    let list: RecentItem[] = []
    for (let n = 1; n <= 9; n++) list = withRecentItem(list, item(n))
    expect(list.map((i) => i.key)).toEqual(['k9', 'k8', 'k7', 'k6', 'k5', 'k4', 'k3', 'k2'])
    expect(
      withRecentItem(list, item(5))
        .map((i) => i.key)
        .slice(0, 3),
    ).toEqual(['k5', 'k9', 'k8'])
  })
})

describe('new issue plan', async () => {
  const { newIssuePlan, issueRole } = await import('@/features/palette/newIssuePlan')
  const { offeredColumns } = await import('@/features/palette/createChoices')
  const repo = { id: 'r1', full_name: 'a/b', default_branch: 'main', html_url: '' }
  it.each([
    ['no record yet', null, 'loading'],
    ['read role', { my_role: 'read' as const, repos: [repo] }, 'no-repo'],
    ['missing role reads as read', { repos: [repo] }, 'no-repo'],
    ['no repositories', { my_role: 'dev' as const, repos: [] }, 'no-repo'],
    ['writable', { my_role: 'pm' as const, repos: [repo] }, 'ready'],
  ])('%s', (_n, project, want) => {
    expect(newIssuePlan(project).kind).toBe(want)
  })

  it('offers every column to dev, the QA column to qa, else the intake columns', () => {
    const cols = [{ id: 1, is_intake: true }, { id: 2 }, { id: 3, is_qa: true }]
    expect(offeredColumns(cols, 'dev').map((c) => c.id)).toEqual([1, 2, 3])
    expect(offeredColumns(cols, 'qa').map((c) => c.id)).toEqual([3])
    expect(offeredColumns(cols.slice(0, 2), 'qa').map((c) => c.id)).toEqual([1])
    expect(offeredColumns(cols, 'pm').map((c) => c.id)).toEqual([1])
    expect([issueRole('qa', 'dev'), issueRole(null, 'dev'), issueRole(undefined, undefined)]).toEqual(['qa', 'dev', 'read'])
  })
})
