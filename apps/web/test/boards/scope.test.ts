import { beforeEach, describe, expect, it, vi } from 'vitest'
import { ApiError } from '@/api'
import { clientScope, repoScope, UNKNOWN_CARD_REPO } from '@/features/boards/scope'
import type { ClientRepo } from '@/features/boards/boardRules'
import { card } from './fixtures'

const calls = vi.hoisted(() => [] as { path: string; method?: string; body?: unknown }[])
const answers = vi.hoisted(() => new Map<string, () => unknown>())
vi.mock('@/api/client', async (orig) => ({
  ...(await orig<typeof import('@/api/client')>()),
  $api: async (path: string, opts: { method?: string; body?: unknown } = {}) => {
    calls.push({ path, method: opts.method, body: opts.body })
    const a = answers.get(`${opts.method ?? 'GET'} ${path}`)
    return a ? a() : { data: {} }
  },
}))

const repos: ClientRepo[] = [
  { id: 'r2', full_name: 'acme/api', default_branch: 'main', html_url: '', project_id: 'p', role: 'dev' },
]

beforeEach(() => {
  calls.length = 0
  answers.clear()
})

describe('board scopes', () => {
  it.each([
    [
      'repo',
      () => repoScope('r1').move(3, card(5), 9, 2),
      '/project-repos/r1/boards/3/move',
      { issue_number: 5, column_id: 9, sorting: 2 },
    ],
    [
      'client, by the card repo id',
      () => clientScope('c1', () => repos).move(3, card(5, { project_repo_id: 'r9' }), 9, 0),
      '/clients/c1/boards/3/move',
      { project_repo_id: 'r9', issue_number: 5, column_id: 9, sorting: 0 },
    ],
    [
      'client, by full name',
      () => clientScope('c1', () => repos).move(3, card(5, { repo_full_name: 'acme/api' }), 9, 1),
      '/clients/c1/boards/3/move',
      { project_repo_id: 'r2', issue_number: 5, column_id: 9, sorting: 1 },
    ],
  ])('move: %s', async (_n, run, path, body) => {
    await run()
    expect(calls).toEqual([{ path, method: 'POST', body }])
  })

  it('a client card with no known repository fails before any request', async () => {
    await expect(clientScope('c1', () => repos).move(3, card(5, { repo_full_name: 'x/y' }), 9, 0)).rejects.toThrow(
      UNKNOWN_CARD_REPO,
    )
    expect(calls).toEqual([])
  })

  it('a client whose board list answers 404 has no boards; other failures stay failures', async () => {
    answers.set('GET /clients/c1/boards', () => {
      throw new ApiError('gone', { statusCode: 404 })
    })
    expect(await clientScope('c1', () => repos).listBoards()).toEqual([])
    answers.set('GET /clients/c1/boards', () => {
      throw new ApiError('down', { statusCode: 502 })
    })
    await expect(clientScope('c1', () => repos).listBoards()).rejects.toThrow('down')
  })

  it('deletes a client board in Gitea and a repo board at its own path', async () => {
    await clientScope('c1', () => repos).deleteBoard(4)
    await repoScope('r1').deleteBoard(4)
    expect(calls.map((c) => `${c.method} ${c.path}`)).toEqual([
      'DELETE /clients/c1/boards/4/gitea',
      'DELETE /project-repos/r1/boards/4',
    ])
  })

  it('client issues are created, then placed; a failed placement still returns the issue', async () => {
    answers.set('POST /project-repos/r2/issues', () => ({ data: { number: 12 } }))
    answers.set('POST /clients/c1/boards/4/columns/8/issues', () => {
      throw new ApiError('no', { statusCode: 403 })
    })
    expect(await clientScope('c1', () => repos).createIssue('r2', { title: 'T' }, 4, 8)).toEqual({ number: 12, placed: false })
    expect(calls[0]!.body).toEqual({ title: 'T' })
    expect(calls[1]!.body).toEqual({ project_repo_id: 'r2', issue_number: 12 })
    calls.length = 0
    await repoScope('r2').createIssue('r2', { title: 'T' }, 4, 8)
    expect(calls[0]!.body).toEqual({ title: 'T', board_id: 4, column_id: 8 })
  })
})
