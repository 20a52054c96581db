import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it } from 'vitest'
import type { User } from '@quillbank/contract'
import { useAuthStore } from '@/features/session/auth'

beforeEach(() => setActivePinia(createPinia()))

function signedIn(over: Partial<User> = {}, gitea: { connected: boolean; login: string } | null = null) {
  const auth = useAuthStore()
  auth.access_token = 'tok'
  auth.user = {
    id: 'u1',
    username: 'dmitri',
    full_name: 'Dmitri Novak',
    email: 'd@example.test',
    avatar_url: '',
    created_at: '',
    roles: [{ id: 'r1', name: 'Developer', color: '#000000' }],
    permissions: ['projects.read', 'projects.issues'],
    rank: 5,
    scope: { all: false, client_ids: [], project_ids: [] },
    must_change_password: false,
    gitea_login: '',
    gitea_user_id: null,
    is_site_admin: false,
    can_create_company: false,
    ...over,
  }
  if (gitea) auth.gitea = { ...gitea, expires_at: null, reconnect_required: false }
  return auth
}

describe('permissions', () => {
  it.each([
    ['projects.read', true],
    ['clients.read', false],
    [['clients.read', 'projects.issues'], true],
    [['clients.read', 'monitors.read'], false],
    [[], false],
  ] as const)('can(%j) is %s', (p, expected) => {
    expect(signedIn().can(p)).toBe(expected)
  })

  it('nobody signed in can do nothing', () => {
    expect(useAuthStore().can('projects.read')).toBe(false)
  })

  it.each([
    ['more junior rank', {}, 6, true],
    ['same rank', {}, 5, false],
    ['more senior rank', {}, 2, false],
    ['missing rank counts as most junior', {}, undefined, true],
    ['owner acts on anyone', { roles: [{ id: 'o', name: 'Owner', color: '#fff000' }] }, 0, true],
    ['owner-only holder acts on anyone', { permissions: ['clients.owner_only'] }, 0, true],
  ] as const)('canActOn: %s', (_c, over, rank, expected) => {
    expect(signedIn(over as Partial<User>).canActOn(rank)).toBe(expected)
  })

  it('canActOn is false without a user', () => {
    expect(useAuthStore().canActOn(99)).toBe(false)
  })

  it.each([
    ['everything', { all: true, client_ids: [], project_ids: [] }, true, true],
    ['some clients', { all: false, client_ids: ['c1'], project_ids: [] }, true, true],
    ['some projects only', { all: false, client_ids: [], project_ids: ['p1'] }, false, true],
    ['nothing', { all: false, client_ids: [], project_ids: [] }, false, false],
  ])('scope %s', (_c, scope, clientAccess, anyScope) => {
    const auth = signedIn({ scope })
    expect(auth.hasClientAccess).toBe(clientAccess)
    expect(auth.hasAnyScope).toBe(anyScope)
  })

  it('canSeeClient', () => {
    const auth = signedIn({ scope: { all: false, client_ids: ['c1'], project_ids: [] } })
    expect(auth.canSeeClient('c1')).toBe(true)
    expect(auth.canSeeClient('c2')).toBe(false)
    expect(auth.canSeeClient('')).toBe(false)
    expect(signedIn({ scope: { all: true, client_ids: [], project_ids: [] } }).canSeeClient('c9')).toBe(true)
  })
})

describe('Gitea identity', () => {
  it.each([
    ['by id when the user has one', { gitea_user_id: 7 }, null, { id: 7, login: 'someone' }, true],
    ['by id, other id', { gitea_user_id: 7 }, { connected: true, login: 'dmitri' }, { id: 8, login: 'dmitri' }, false],
    ['by login without an id, any case', {}, { connected: true, login: 'DNovak' }, { id: 1, login: 'dnovak' }, true],
    ['falls back to the profile login', { gitea_login: 'dn' }, null, { id: 1, login: 'DN' }, true],
    ['no login known', {}, null, { id: 1, login: '' }, false],
  ] as const)('%s', (_c, over, gitea, u, expected) => {
    expect(signedIn(over as Partial<User>, gitea).isGiteaUser(u)).toBe(expected)
  })

  it('needs Gitea for writing issues and running CI', () => {
    expect(signedIn({ permissions: ['projects.issues', 'projects.ci'] }).canWriteIssues).toBe(false)
    const connected = signedIn({ permissions: ['projects.issues', 'projects.ci'] }, { connected: true, login: 'x' })
    expect(connected.canWriteIssues).toBe(true)
    expect(connected.canRunCI).toBe(true)
    expect(signedIn({ permissions: ['projects.read'] }, { connected: true, login: 'x' }).canRunCI).toBe(false)
  })
})

describe('session values', () => {
  it('persistent tokens win over session tokens; "Remember me" is the persistent refresh token', () => {
    const auth = useAuthStore()
    auth.session_access_token = 's-a'
    auth.session_refresh_token = 's-r'
    expect(auth.effectiveAccessToken).toBe('s-a')
    expect(auth.persistentSession).toBe(false)
    expect(auth.isAuthenticated).toBe(false)
    auth.access_token = 'p-a'
    auth.refresh_token = 'p-r'
    expect(auth.effectiveAccessToken).toBe('p-a')
    expect(auth.effectiveRefreshToken).toBe('p-r')
    expect(auth.persistentSession).toBe(true)
    auth.clearTokens()
    expect(auth.hasTokens).toBe(false)
    expect(localStorage.length + sessionStorage.length).toBe(0)
  })
})
