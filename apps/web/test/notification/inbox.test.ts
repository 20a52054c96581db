import { describe, expect, it } from 'vitest'
import type { Project } from '@quillbank/contract'
import {
  detailAction,
  dockedIssueFor,
  inboxKey,
  inboxQueryToRoute,
  linkTarget,
  pageCount,
  pageItems,
  parseInboxQuery,
  showGiteaNote,
} from '@/features/notifications/notifications'

const project = (over: Partial<Project> = {}): Project => ({
  id: 'p1',
  name: 'Web shop',
  notes: '',
  client_id: 'c1',
  client_name: 'Acme',
  client_is_internal: false,
  owner_only: false,
  methodology: 'scrum',
  my_role: 'dev',
  repos: [{ id: 'r1', full_name: 'acme/shop', default_branch: 'main', html_url: 'https://git.example.com/acme/shop/' }],
  ...over,
})

describe('inbox filters in the URL', () => {
  it.each([
    [{}, { filter: 'all', source: 'all', page: 1 }, {}],
    [
      { filter: 'unread', source: 'gitea', page: '3' },
      { filter: 'unread', source: 'gitea', page: 3 },
      { filter: 'unread', source: 'gitea', page: '3' },
    ],
    [{ filter: 'nonsense', source: 'mail', page: '-2' }, { filter: 'all', source: 'all', page: 1 }, {}],
    [
      { page: ['2', '5'], source: 'dashboard' },
      { filter: 'all', source: 'dashboard', page: 2 },
      { source: 'dashboard', page: '2' },
    ],
    [{ page: '1.5' }, { filter: 'all', source: 'all', page: 1 }, {}],
  ])('%j reads as %j and writes back without defaults', (raw, parsed, written) => {
    const q = parseInboxQuery(raw)
    expect(q).toEqual(parsed)
    expect(inboxQueryToRoute(q)).toEqual(written)
  })

  it('names the cached page after every filter', () => {
    expect(inboxKey({ filter: 'unread', source: 'gitea', page: 2 })).toBe('notifications-page-unread-gitea-2')
  })
})

describe('page bar', () => {
  it.each([
    [0, 1],
    [20, 1],
    [21, 2],
    [95, 5],
  ])('%i notifications make %i page(s)', (total, pages) => expect(pageCount(total)).toBe(pages))

  it.each([
    [1, 1, [1]],
    [1, 3, [1, 2, 3]],
    [1, 7, [1, 2, 'gap', 7]],
    [4, 7, [1, 'gap', 3, 4, 5, 'gap', 7]],
    [3, 7, [1, 2, 3, 4, 'gap', 7]],
    [7, 7, [1, 'gap', 6, 7]],
  ])('page %i of %i shows %j', (current, pages, items) => expect(pageItems(current, pages)).toEqual(items))
})

describe('following links', () => {
  it.each([
    ['/projects/1', { kind: 'route', path: '/projects/1' }],
    ['https://git.example.com/a/b/issues/1', { kind: 'external', url: 'https://git.example.com/a/b/issues/1' }],
    ['//evil.example.com/x', null],
    ['javascript:alert(1)', null],
    ['', null],
    [undefined, null],
  ])('%s leads to %j', (link, target) => expect(linkTarget(link)).toEqual(target))
})

describe('detail pane action', () => {
  const projects = [project()]
  it.each([
    ['https://git.example.com/acme/shop/pulls/12', { kind: 'pull', label: 'Open pull request', to: '/pulls/r1/12' }],
    [
      'https://git.example.com/acme/shop/pulls/12#issuecomment-3',
      { kind: 'pull', label: 'Open pull request', to: '/pulls/r1/12' },
    ],
    // Another repository whose name starts the same is not this one.
    [
      'https://git.example.com/acme/shop-admin/pulls/12',
      { kind: 'external', label: 'Open in Gitea', href: 'https://git.example.com/acme/shop-admin/pulls/12' },
    ],
    [
      'https://git.example.com/acme/shop/issues/4',
      { kind: 'external', label: 'Open in Gitea', href: 'https://git.example.com/acme/shop/issues/4' },
    ],
    ['/incidents?id=5', { kind: 'route', label: 'Open', to: '/incidents?id=5' }],
    [undefined, null],
  ])('%s → %j', (link, action) => expect(detailAction(link, projects)).toEqual(action))
})

describe('issue sheet in the pane', () => {
  const issueLink = { title: 'Checkout breaks', link: 'https://git.example.com/acme/shop/issues/4' }
  it('starts from a minimal issue of the matching repository', () => {
    expect(dockedIssueFor(issueLink, [project()], { scopeAll: false, canWriteIssues: true })).toEqual({
      number: 4,
      title: 'Checkout breaks',
      state: 'open',
      html_url: issueLink.link,
      repo_id: 'r1',
      repo_full_name: 'acme/shop',
      project_id: 'p1',
      role: 'dev',
    })
  })

  it.each([
    ['a user who cannot write issues', [project()], { scopeAll: true, canWriteIssues: false }, null],
    ['a project without a role', [project({ my_role: undefined })], { scopeAll: false, canWriteIssues: true }, null],
    ['a pull request', [project()], { scopeAll: true, canWriteIssues: true }, null],
  ])('opens nothing for %s', (_what, projects, user, expected) => {
    const n = _what === 'a pull request' ? { ...issueLink, link: 'https://git.example.com/acme/shop/pulls/4' } : issueLink
    expect(dockedIssueFor(n, projects, user)).toEqual(expected)
  })

  it('gives everyone who sees all projects the developer role', () => {
    expect(dockedIssueFor(issueLink, [project({ my_role: 'read' })], { scopeAll: true, canWriteIssues: true })?.role).toBe('dev')
  })
})

describe('the Gitea reconnect note', () => {
  const base = { giteaConnected: true, source: 'all' as const, page: 1, loaded: true, items: [{ source: 'dashboard' as const }] }
  it.each([
    ['shows when nothing listed comes from Gitea', base, true],
    ['not when one comes from Gitea', { ...base, items: [{ source: 'gitea' as const }] }, false],
    ['not when Gitea is not connected', { ...base, giteaConnected: false }, false],
    ['not for the dashboard source', { ...base, source: 'dashboard' as const }, false],
    ['not on page 2', { ...base, page: 2 }, false],
    ['not before the data is loaded', { ...base, loaded: false, items: [] }, false],
  ])('%s', (_what, input, shown) => expect(showGiteaNote(input)).toBe(shown))
})
