import { http, HttpResponse } from 'msw'
import { setupServer } from 'msw/node'
import { createPinia, setActivePinia } from 'pinia'
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope, nextTick } from 'vue'
import { ApiError } from '@/api/client'
import type { ProjectRepo, RunSummary } from '@quillbank/contract'
import { clearAll } from '@/shared/composables/useKeyedQuery'
import {
  failingRepoCount,
  giteaErrorView,
  isGiteaNotConfigured,
  latestProjectRun,
  projectRoleLabel,
  reachErrorText,
  runDotState,
  runDuration,
  runInProgress,
  runKey,
  runLabel,
  shortCommit,
  toastGiteaError,
  useGiteaStatus,
  workflowFileName,
} from '@/features/projects/composables/useProjects'

const toastError = vi.hoisted(() => vi.fn())
vi.mock('vue-sonner', () => ({ toast: { error: toastError, success: vi.fn() } }))
const navigate = vi.hoisted(() => vi.fn())
vi.mock('@/shared/navigate', () => ({ navigateTo: navigate, getAppRouter: () => undefined, setAppRouter: () => {} }))

const err = (status: number | undefined, code?: string, error = 'Server text') =>
  new ApiError(error, { statusCode: status, statusMessage: error, data: { error, code } })

describe('Gitea-not-configured test', () => {
  it.each([
    ['its code', err(400, 'gitea_not_configured'), true],
    ['a 503', err(503), true],
    ['another code', err(503 - 1, 'gitea_forbidden'), false],
    ['no reply', new ApiError('x'), false],
    ['not an API error', new Error('x'), false],
  ])('%s', (_n, e, want) => expect(isGiteaNotConfigured(e)).toBe(want))
})

describe('reach-error text', () => {
  it.each([
    ['no reply', new ApiError('Could not reach the server.', {}), 'Could not reach Gitea. Try again in a moment.'],
    [
      'server failure',
      new ApiError('x', { statusCode: 502, data: { error: 'Bad gateway' } }),
      'Could not reach Gitea. Try again in a moment.',
    ],
    [
      'Gitea not configured',
      new ApiError('x', { statusCode: 503, data: { error: 'Gitea is not configured.', code: 'gitea_not_configured' } }),
      'Gitea is not configured.',
    ],
    ['not configured under 500', err(400, 'gitea_not_configured', 'No Gitea here.'), 'No Gitea here.'],
    [
      'a plain refusal',
      new ApiError('x', { statusCode: 403, data: { error: 'You do not have permission to do this.' } }),
      'You do not have permission to do this.',
    ],
    [
      'a raw bracketed message',
      new ApiError('x', { statusCode: 400, data: { error: '[GET] "/x": 400' } }),
      'Could not reach Gitea. Try again in a moment.',
    ],
  ])('%s', (_n, e, want) => expect(reachErrorText(e)).toBe(want))

  it('names another service when asked', () =>
    expect(reachErrorText(new ApiError('x', {}), 'the server')).toBe('Could not reach the server. Try again in a moment.'))
})

describe('Gitea error mapping', () => {
  it.each([
    ['gitea_forbidden', 'Gitea did not allow this with your account.', false],
    ['gitea_reauth_required', 'Reconnect your Gitea account.', true],
    ['gitea_oauth_not_configured', 'Gitea sign-in is not set up.', false],
    ['gitea_not_connected', 'Connect your Gitea account to make changes', true],
    ['gitea_conflict', 'Gitea reported a conflict. Refresh and try again.', false],
    ['column_not_allowed', 'You can only add issues to intake columns.', false],
    ['qx_labels_missing', 'Add the labels to this repository first.', false],
    ['qa_column_only', 'QA can only work on issues in the QA column.', false],
    ['sprint_active', 'Another sprint is already active. Close it first.', false],
    ['sprint_closed', 'This sprint is closed.', false],
    ['sprint_not_planned', 'Only a planned sprint can be started.', false],
    ['sprint_not_active', 'Only an active sprint can be closed.', false],
    ['move_not_allowed', 'Only developers can move cards.', false],
    ['not_issue_author', 'You can only edit issues you created.', false],
    ['branch_exists', 'A branch with that name already exists. Pick another name.', false],
    ['gitea_rejected', 'Server text', false],
  ])('%s', (code, message, reconnect) => expect(giteaErrorView(err(409, code))).toEqual({ message, reconnect }))

  it.each([
    ['an unknown code on a refusal', err(422, 'whatever'), 'Server text'],
    ['an unknown code on a server failure', err(500, 'whatever'), 'Could not reach Gitea. Try again in a moment.'],
    ['a name from the object prototype', err(400, 'constructor'), 'Server text'],
  ])('falls back to the reach-error text: %s', (_n, e, message) =>
    expect(giteaErrorView(e)).toEqual({ message, reconnect: false }),
  )
})

describe('Gitea error toast', () => {
  beforeEach(() => {
    setActivePinia(createPinia())
    toastError.mockReset()
    navigate.mockReset()
  })

  it('titles the toast and, for a lapsed connection, reloads it and offers Reconnect', async () => {
    const { useAuthStore } = await import('@/features/session/auth')
    const auth = useAuthStore()
    const fetchGitea = vi.spyOn(auth, 'fetchGitea').mockResolvedValue()
    toastGiteaError('Could not move the card', err(403, 'gitea_reauth_required'))
    expect(fetchGitea).toHaveBeenCalledOnce()
    const [title, opts] = toastError.mock.calls[0]!
    expect(title).toBe('Could not move the card')
    expect(opts.description).toBe('Reconnect your Gitea account.')
    expect(opts.action.label).toBe('Reconnect')
    opts.action.onClick()
    expect(navigate).toHaveBeenCalledWith('/settings/gitea')

    toastGiteaError('Could not save', err(409, 'gitea_conflict'))
    expect(fetchGitea).toHaveBeenCalledOnce()
    expect(toastError.mock.calls[1]).toEqual([
      'Could not save',
      { description: 'Gitea reported a conflict. Refresh and try again.' },
    ])
  })
})

const run = (over: Partial<RunSummary>): RunSummary => ({ id: 'r', status: 'completed', conclusion: null, ...over })

describe('run state helpers', () => {
  it.each([
    // status, conclusion, key, dot, in progress, label
    ['completed', 'success', 'success', 'up', false, 'Success'],
    ['completed', 'FAILURE', 'failure', 'down', false, 'Failure'],
    ['completed', 'failed', 'failed', 'down', false, 'Failed'],
    ['completed', 'timed_out', 'timed_out', 'down', false, 'Timed out'],
    ['completed', 'startup_failure', 'startup_failure', 'down', false, 'Startup failure'],
    ['in_progress', null, 'in_progress', 'warning', true, 'In progress'],
    ['queued', '', 'queued', 'warning', true, 'Queued'],
    ['Waiting', null, 'waiting', 'warning', true, 'Waiting'],
    ['requested', null, 'requested', 'warning', true, 'Requested'],
    ['completed', 'cancelled', 'cancelled', 'paused', false, 'Cancelled'],
    ['completed', 'skipped', 'skipped', 'paused', false, 'Skipped'],
    ['', null, '', 'paused', false, 'Unknown'],
  ] as const)('%s / %s', (status, conclusion, key, dot, busy, label) => {
    const r = run({ status, conclusion })
    expect([runKey(r), runDotState(r), runInProgress(r), runLabel(r)]).toEqual([key, dot, busy, label])
  })

  it('reads a missing run as unknown', () => {
    expect([runKey(undefined), runDotState(null), runInProgress(undefined), runLabel(null)]).toEqual([
      '',
      'paused',
      false,
      'Unknown',
    ])
  })

  it('shortens commits and workflow paths', () => {
    expect(shortCommit('0123456789abcdef')).toBe('0123456')
    expect(shortCommit(undefined)).toBe('')
    expect(workflowFileName('.gitea/workflows/ci.yml')).toBe('ci.yml')
    expect(workflowFileName('deploy.yaml')).toBe('deploy.yaml')
  })

  it.each([
    ['not started', run({ completed_at: '2025-03-01T10:00:00Z' }), null],
    ['finished', run({ started_at: '2025-03-01T10:00:00Z', completed_at: '2025-03-01T10:03:07Z' }), 187_000],
    ['still running: up to now', run({ status: 'in_progress', started_at: '2025-03-01T10:00:00Z' }), 60_000],
  ])('duration: %s', (_n, r, want) => expect(runDuration(r, Date.parse('2025-03-01T10:01:00Z'))).toBe(want))

  const repo = (id: string, latest_run?: RunSummary): ProjectRepo => ({
    id,
    full_name: `o/${id}`,
    default_branch: 'main',
    html_url: '',
    latest_run,
  })

  it('picks the newest latest run by start, else completion, and counts the failing repositories', () => {
    const older = run({ id: 'older', conclusion: 'failure', started_at: '2025-03-01T09:00:00Z' })
    const newer = run({ id: 'newer', conclusion: 'success', started_at: '2025-03-01T10:00:00Z' })
    const onlyDone = run({ id: 'done', conclusion: 'timed_out', completed_at: '2025-03-01T11:00:00Z' })
    const project = { repos: [repo('a', older), repo('b'), repo('c', newer), repo('d', onlyDone)] }
    expect(latestProjectRun(project)?.id).toBe('done')
    expect(latestProjectRun({ repos: [repo('a', older), repo('c', newer)] })?.id).toBe('newer')
    expect(failingRepoCount(project)).toBe(2)
    expect(latestProjectRun({ repos: [repo('b')] })).toBeNull()
    expect(failingRepoCount({ repos: [] })).toBe(0)
  })

  it.each([
    ['dev', 'Dev'],
    ['qa', 'QA'],
    ['pm', 'PM'],
    ['read', 'Read only'],
    [undefined, 'Read only'],
    ['owner', 'Read only'],
  ])('role %s is labelled %s', (role, label) => expect(projectRoleLabel(role)).toBe(label))
})

describe('Gitea status query', () => {
  const server = setupServer()
  beforeAll(() => server.listen({ onUnhandledRequest: 'error' }))
  afterEach(() => server.resetHandlers())
  afterAll(() => server.close())
  beforeEach(() => {
    setActivePinia(createPinia())
    clearAll()
  })

  const load = async () => {
    const scope = effectScope()
    const status = scope.run(() => useGiteaStatus())!
    expect(status.configured.value).toBeNull()
    await vi.waitFor(() => expect(status.query.status.value).not.toBe('pending'))
    await nextTick()
    scope.stop()
    return status
  }

  it.each([
    ['configured', () => HttpResponse.json({ data: { configured: true, repo_org: 'studio' } }), true, 'studio', null],
    ['configured without an organisation', () => HttpResponse.json({ data: { configured: true } }), true, '', null],
    [
      'not configured (503)',
      () => HttpResponse.json({ error: 'Gitea is not configured.', code: 'gitea_not_configured' }, { status: 503 }),
      false,
      '',
      null,
    ],
    ['a server failure', () => HttpResponse.json({ error: 'Boom' }, { status: 500 }), null, '', 500],
  ])('%s', async (_n, reply, configured, repoOrg, failure) => {
    server.use(http.get('*/gitea/status', reply))
    const s = await load()
    expect(s.configured.value).toBe(configured)
    expect(s.repoOrg.value).toBe(repoOrg)
    expect((s.query.error.value as ApiError | null)?.statusCode ?? null).toBe(failure)
  })
})
