import { http, HttpResponse, delay } from 'msw'
import { setupServer } from 'msw/node'
import { createPinia, setActivePinia } from 'pinia'
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { $api, ApiError, errorMessage } from '@/api/client'
import { activeCompanyKey, useCompanyStore } from '@/features/session/company'
import { useAuthStore } from '@/features/session/auth'
import { wireApiSession } from '@/app/apiSession'
import { navigateTo, reloadPage } from '@/shared/navigate'

vi.mock('@/shared/navigate', () => ({
  navigateTo: vi.fn(async () => {}),
  reloadPage: vi.fn(),
  setAppRouter: vi.fn(),
  getAppRouter: vi.fn(),
}))

const api = (path: string) => `*/api/v1${path}`
/** The error a call failed with (the test fails when it succeeds). */
const failure = (p: Promise<unknown>) =>
  p.then(
    () => {
      throw new Error('expected the call to fail')
    },
    (e: ApiError) => e,
  )
const server = setupServer()

beforeAll(() => server.listen({ onUnhandledRequest: 'error' }))
afterEach(() => server.resetHandlers())
afterAll(() => server.close())
beforeEach(() => {
  setActivePinia(createPinia())
  wireApiSession()
  vi.mocked(navigateTo).mockClear()
  vi.mocked(reloadPage).mockClear()
})

const user = (over: Record<string, unknown> = {}) => ({
  id: 'u1',
  username: 'olivia',
  full_name: 'Olivia Hart',
  email: 'o@example.test',
  avatar_url: '',
  created_at: '2025-01-01T00:00:00Z',
  roles: [],
  permissions: [],
  rank: 1,
  scope: { all: true, client_ids: [], project_ids: [] },
  must_change_password: false,
  gitea_login: '',
  gitea_user_id: null,
  is_site_admin: false,
  can_create_company: true,
  ...over,
})

const unauthorized = () => HttpResponse.json({ error: 'Token expired', code: 'token_expired' }, { status: 401 })

/** Answers 401 to an old token and counts every call by the token it carried. */
function protectedEndpoint(path: string, calls: string[]) {
  return http.get(api(path), ({ request }) => {
    const token = request.headers.get('authorization') ?? ''
    calls.push(token)
    return token === 'Bearer fresh' ? HttpResponse.json({ data: { ok: true } }) : unauthorized()
  })
}

describe('request with refresh', () => {
  it('shares one refresh among ten parallel 401s and retries each call once', async () => {
    const auth = useAuthStore()
    auth.access_token = 'stale'
    auth.refresh_token = 'r1'
    const calls: string[] = []
    let refreshes = 0
    server.use(
      protectedEndpoint('/things', calls),
      http.post(api('/auth/refresh'), async ({ request }) => {
        refreshes++
        expect(await request.json()).toEqual({ refresh_token: 'r1' })
        await delay(20)
        return HttpResponse.json({ data: { access_token: 'fresh', token_type: 'Bearer', expires_in: 900 } })
      }),
    )
    const results = await Promise.all(Array.from({ length: 10 }, () => $api('/things')))
    expect(results).toEqual(Array(10).fill({ data: { ok: true } }))
    expect(refreshes).toBe(1)
    expect(calls.filter((c) => c === 'Bearer stale')).toHaveLength(10)
    expect(calls.filter((c) => c === 'Bearer fresh')).toHaveLength(10)
    expect(auth.access_token).toBe('fresh')
    expect(auth.refresh_token).toBe('r1')
    expect(JSON.parse(localStorage.getItem('qx:access_token')!)).toBe('fresh')
  })

  it('stores a refreshed session token in the session pair', async () => {
    const auth = useAuthStore()
    auth.session_access_token = 'stale'
    auth.session_refresh_token = 's1'
    server.use(
      protectedEndpoint('/things', []),
      http.post(api('/auth/refresh'), () => HttpResponse.json({ data: { access_token: 'fresh' } })),
    )
    await $api('/things')
    expect(auth.session_access_token).toBe('fresh')
    expect(auth.access_token).toBeNull()
    expect(localStorage.getItem('qx:access_token')).toBeNull()
    expect(JSON.parse(sessionStorage.getItem('qx:session_access_token')!)).toBe('fresh')
  })

  it('reports a 401 from sign-in to the form without refreshing', async () => {
    const auth = useAuthStore()
    auth.refresh_token = 'r1'
    const refresh = vi.fn(() => HttpResponse.json({ data: { access_token: 'x' } }))
    server.use(
      http.post(api('/auth/login'), () =>
        HttpResponse.json({ error: 'Invalid user name or password', code: 'invalid_credentials' }, { status: 401 }),
      ),
      http.post(api('/auth/refresh'), refresh),
    )
    vi.spyOn(console, 'error').mockImplementation(() => {})
    const e = await failure(auth.login('olivia', 'wrong', true))
    expect(e).toBeInstanceOf(ApiError)
    expect(e.statusCode).toBe(401)
    expect(errorMessage(e)).toBe('Invalid user name or password')
    expect(refresh).not.toHaveBeenCalled()
  })

  it('signs out when both refresh tokens are present', async () => {
    const auth = useAuthStore()
    auth.access_token = 'stale'
    auth.refresh_token = 'r1'
    auth.session_refresh_token = 's1'
    const refresh = vi.fn(() => HttpResponse.json({ data: { access_token: 'x' } }))
    server.use(
      protectedEndpoint('/things', []),
      http.post(api('/auth/refresh'), refresh),
      http.post(api('/auth/logout'), () => unauthorized()),
    )
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    vi.spyOn(console, 'error').mockImplementation(() => {})
    const e = await failure($api('/things'))
    expect(e.message).toBe('Multiple refresh tokens found, possible security issue')
    expect(refresh).not.toHaveBeenCalled()
    expect(auth.hasTokens).toBe(false)
    expect(localStorage.getItem('qx:refresh_token')).toBeNull()
    expect(sessionStorage.getItem('qx:session_refresh_token')).toBeNull()
    expect(navigateTo).toHaveBeenCalledWith('/login')
  })

  it.each([
    [
      'a 503',
      () => HttpResponse.json({ error: 'Down for maintenance', code: 'unavailable' }, { status: 503 }),
      'Down for maintenance',
    ],
    ['no reply at all', () => HttpResponse.error(), 'Could not reach the server. Check your connection and try again.'],
  ])('keeps the tokens when the refresh meets %s', async (_c, answer, text) => {
    const auth = useAuthStore()
    auth.access_token = 'stale'
    auth.refresh_token = 'r1'
    server.use(protectedEndpoint('/things', []), http.post(api('/auth/refresh'), answer))
    const e = await failure($api('/things'))
    expect(errorMessage(e)).toBe(text)
    expect(auth.access_token).toBe('stale')
    expect(auth.refresh_token).toBe('r1')
    expect(navigateTo).not.toHaveBeenCalled()
  })

  it('signs out when the refresh token is refused', async () => {
    const auth = useAuthStore()
    auth.access_token = 'stale'
    auth.refresh_token = 'r1'
    const logout = vi.fn(() => HttpResponse.json({ data: null }))
    server.use(
      protectedEndpoint('/things', []),
      http.post(api('/auth/refresh'), () =>
        HttpResponse.json({ error: 'Session ended', code: 'refresh_token_invalid' }, { status: 401 }),
      ),
      http.post(api('/auth/logout'), logout),
    )
    const e = await failure($api('/things'))
    expect(e.statusCode).toBe(401)
    expect(auth.hasTokens).toBe(false)
    expect(logout).toHaveBeenCalledTimes(1)
    expect(navigateTo).toHaveBeenCalledWith('/login')
  })

  it('raises a second 401 unchanged', async () => {
    const auth = useAuthStore()
    auth.access_token = 'stale'
    auth.refresh_token = 'r1'
    let calls = 0
    server.use(
      http.get(api('/things'), () => {
        calls++
        return unauthorized()
      }),
      http.post(api('/auth/refresh'), () => HttpResponse.json({ data: { access_token: 'fresh' } })),
    )
    const e = await failure($api('/things'))
    expect(e.statusCode).toBe(401)
    expect(calls).toBe(2)
  })
})

describe('requests', () => {
  it('sends the token, the company and the language; leaves out undefined query values', async () => {
    const auth = useAuthStore()
    auth.access_token = 'tok'
    useCompanyStore().activeId = 'c9'
    let seen: Request | undefined
    server.use(
      http.get(api('/search'), ({ request }) => {
        seen = request
        return HttpResponse.json({ data: [] })
      }),
    )
    await $api('/search', { query: { q: 'x', page: undefined, per_page: 10 } })
    expect(seen!.headers.get('authorization')).toBe('Bearer tok')
    expect(seen!.headers.get('x-company-id')).toBe('c9')
    expect(seen!.headers.get('accept-language')).toBe('uk')
    expect(new URL(seen!.url).search).toBe('?q=x&per_page=10')
  })

  it.each([
    ['GET', 2],
    ['POST', 1],
  ] as const)('a %s without a reply is sent %i time(s)', async (method, times) => {
    let calls = 0
    const answer = () => {
      calls++
      return HttpResponse.error()
    }
    server.use(http.get(api('/flaky'), answer), http.post(api('/flaky'), answer))
    const e = await failure($api('/flaky', { method }))
    expect(e).toBeInstanceOf(ApiError)
    expect(e.statusCode).toBeUndefined()
    expect(calls).toBe(times)
  })

  it('turns an error reply into statusCode, statusMessage and data', async () => {
    server.use(http.get(api('/x'), () => HttpResponse.json({ error: 'Nope', code: 'permission_denied' }, { status: 403 })))
    const e = await failure($api('/x'))
    expect(e).toMatchObject({ statusCode: 403, statusMessage: 'Nope', data: { error: 'Nope', code: 'permission_denied' } })
  })

  it('reads an error body of a byte download', async () => {
    server.use(http.get(api('/file'), () => HttpResponse.json({ error: 'Gone', code: 'gone' }, { status: 410 })))
    const e = await failure($api('/file', { responseType: 'blob' }))
    expect(e).toMatchObject({ statusCode: 410, data: { code: 'gone' } })
  })

  it('sends the user to the password change when the server asks for it', async () => {
    server.use(
      http.get(api('/projects'), () =>
        HttpResponse.json({ error: 'Change your password first', code: 'password_change_required' }, { status: 403 }),
      ),
    )
    await expect($api('/projects')).rejects.toMatchObject({ statusCode: 403 })
    expect(navigateTo).toHaveBeenCalledWith('/change-password')
  })
})

describe('errorMessage', () => {
  it.each([
    [{ data: { error: 'From body' }, statusMessage: 'Status', message: 'M' }, 'From body'],
    [{ statusMessage: 'Status', message: 'M' }, 'Status'],
    [new Error('Plain'), 'Plain'],
    [null, 'Something went wrong. Try again.'],
    [{}, 'Something went wrong. Try again.'],
  ])('%#', (e, text) => {
    expect(errorMessage(e)).toBe(text)
  })
})

describe('company', () => {
  const companies = [
    { id: 'c1', name: 'Brightforge', has_logo: false, logo_updated_at: null },
    { id: 'c2', name: 'Harbor Labs', has_logo: false, logo_updated_at: null },
  ]

  it.each([
    ['nothing stored', null, 'c1', false],
    ['the second stored', 'c2', 'c2', true],
    ['a company that is gone', 'c7', 'c1', false],
  ])('load with %s', async (_c, stored, active, changed) => {
    if (stored) localStorage.setItem(activeCompanyKey('u1'), JSON.stringify(stored))
    server.use(http.get(api('/companies'), () => HttpResponse.json({ data: companies })))
    const company = useCompanyStore()
    expect(await company.load('u1')).toBe(changed)
    expect(company.activeId).toBe(active)
    expect(JSON.parse(localStorage.getItem(activeCompanyKey('u1'))!)).toBe(active)
  })

  it('runs one recovery for concurrent not_a_member answers', async () => {
    const auth = useAuthStore()
    auth.access_token = 'tok'
    auth.user = user()
    const company = useCompanyStore()
    company.companies = companies
    company.activeId = 'c1'
    localStorage.setItem(activeCompanyKey('u1'), JSON.stringify('c1'))
    let lists = 0
    server.use(
      http.get(api('/projects'), () => HttpResponse.json({ error: 'Not a member', code: 'not_a_member' }, { status: 403 })),
      http.get(api('/companies'), async ({ request }) => {
        lists++
        expect(request.headers.get('x-company-id')).toBeNull()
        await delay(10)
        return HttpResponse.json({ data: [companies[1]] })
      }),
    )
    const results = await Promise.allSettled([$api('/projects'), $api('/projects'), $api('/projects')])
    expect(results.every((r) => r.status === 'rejected')).toBe(true)
    expect(lists).toBe(1)
    expect(company.activeId).toBe('c2')
    expect(JSON.parse(localStorage.getItem(activeCompanyKey('u1'))!)).toBe('c2')
    expect(navigateTo).toHaveBeenCalledWith('/')
    expect(reloadPage).toHaveBeenCalledTimes(1)
  })

  it('signs out when no company is left', async () => {
    const auth = useAuthStore()
    auth.access_token = 'tok'
    auth.user = user()
    server.use(
      http.get(api('/projects'), () => HttpResponse.json({ error: 'Not a member', code: 'not_a_member' }, { status: 403 })),
      http.get(api('/companies'), () => HttpResponse.json({ data: [] })),
      http.post(api('/auth/logout'), () => HttpResponse.json({ data: null })),
    )
    await expect($api('/projects')).rejects.toMatchObject({ statusCode: 403 })
    expect(auth.hasTokens).toBe(false)
    expect(auth.user).toBeNull()
    expect(navigateTo).toHaveBeenCalledWith('/login')
  })
})

describe('checkAuth', () => {
  it('refreshes a lone refresh token, then loads the session and re-reads the user for a non-default company', async () => {
    localStorage.setItem(activeCompanyKey('u1'), JSON.stringify('c2'))
    const auth = useAuthStore()
    auth.refresh_token = 'r1'
    const companyHeaders: (string | null)[] = []
    server.use(
      http.post(api('/auth/refresh'), () => HttpResponse.json({ data: { access_token: 'fresh' } })),
      http.get(api('/users/me'), ({ request }) => {
        companyHeaders.push(request.headers.get('x-company-id'))
        return HttpResponse.json({ data: user() })
      }),
      http.get(api('/companies'), () =>
        HttpResponse.json({
          data: [
            { id: 'c1', name: 'A' },
            { id: 'c2', name: 'B' },
          ],
        }),
      ),
      http.get(api('/me/gitea'), () =>
        HttpResponse.json({ error: 'Gitea is not configured', code: 'gitea_not_configured' }, { status: 503 }),
      ),
    )
    expect(await auth.checkAuth()).toBe(true)
    expect(auth.access_token).toBe('fresh')
    expect(companyHeaders).toEqual([null, 'c2'])
    expect(auth.giteaNotConfigured).toBe(true)
    expect(auth.giteaLoaded).toBe(true)
    expect(auth.isAuthenticated).toBe(true)
  })

  it('clears the session when the user cannot be loaded with a 401', async () => {
    const auth = useAuthStore()
    auth.session_access_token = 'a'
    server.use(
      http.get(api('/users/me'), () => unauthorized()),
      http.post(api('/auth/logout'), () => unauthorized()),
    )
    vi.spyOn(console, 'error').mockImplementation(() => {})
    expect(await auth.checkAuth()).toBe(false)
    expect(auth.hasTokens).toBe(false)
  })
})
