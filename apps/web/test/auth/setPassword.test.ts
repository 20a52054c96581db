import { createHead } from '@unhead/vue/client'
import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { createMemoryHistory, createRouter } from 'vue-router'
import { useApi } from '@/api'
import { ApiError } from '@/api/client'
import SetPasswordForm from '@/features/session/components/SetPasswordForm.vue'
import {
  appLink,
  checkBeforeSend,
  introText,
  sendFailure,
  lookupFailure,
  tokenFromHash,
  type SetPasswordFields,
} from '@/features/session/setPassword'

const fail = (status: number, code = '', error = 'Server says no.') =>
  new ApiError(error, { statusCode: status, statusMessage: error, data: { code, error } })

describe('set-password decisions', () => {
  it.each([
    ['#abc', 'abc'],
    ['#%20inv%2Fx%3D%20', 'inv/x='],
    ['#50%off', '50%off'],
    ['', ''],
    ['#', ''],
  ])('token of %j is %j', (hash, token) => {
    expect(tokenFromHash(hash)).toBe(token)
  })

  const base: SetPasswordFields = { kind: 'invite', existing: false, username: 'noah', password: 'Abcde1!', confirm: 'Abcde1!' }
  it.each<[Partial<SetPasswordFields>, string | null]>([
    [{}, null],
    [{ username: '  ', password: 'x' }, 'Username is required.'],
    [{ password: 'abcdef', confirm: 'abcdef' }, 'The password does not meet all requirements.'],
    [{ password: 'Abcde1!€', confirm: 'Abcde1!€' }, 'The password contains an unsupported character.'],
    [{ confirm: '' }, 'The passwords do not match.'],
    [{ confirm: 'Abcde1?' }, 'The passwords do not match.'],
    [{ kind: 'reset', username: '' }, null],
    [{ existing: true, username: '', password: '', confirm: '' }, null],
  ])('checks %j first → %j', (change, expected) => {
    expect(checkBeforeSend({ ...base, ...change })).toBe(expected)
  })

  it.each([
    [
      { existing_user: true, company_name: 'Harbor Labs', email: 'd@x' },
      'You have been invited to join Harbor Labs with your existing account (d@x).',
    ],
    [
      { existing_user: true, company_name: '', email: 'd@x' },
      'You have been invited to join a company with your existing account (d@x).',
    ],
    [{ email: 'n@x', full_name: 'Noah Fischer' }, 'Welcome, Noah Fischer. Set up the account for n@x.'],
    [{ email: 'n@x', full_name: '' }, 'Welcome. Set up the account for n@x.'],
    [{}, 'Pick a password you have not used elsewhere.'],
  ])('invite intro %#', (lookup, text) => {
    expect(introText('invite', lookup)).toBe(text)
  })

  it('maps failures to states and texts', () => {
    expect(lookupFailure(fail(410))).toEqual({ state: 'gone' })
    expect(lookupFailure(fail(404))).toEqual({ state: 'not-found' })
    expect(lookupFailure(fail(400))).toEqual({ state: 'not-found' })
    expect(lookupFailure(fail(500, '', 'Down.'))).toEqual({ state: 'error', message: 'Down.' })
    expect(sendFailure(fail(410), false)).toEqual({ state: 'gone' })
    expect(sendFailure(fail(404), false)).toEqual({ state: 'not-found' })
    expect(sendFailure(fail(429), false)).toEqual({ state: 'error', message: 'Too many attempts. Wait a minute and try again.' })
    expect(sendFailure(fail(409, 'username_taken'), false)).toEqual({
      state: 'error',
      message: 'This username is taken. Choose another.',
    })
    expect(sendFailure(fail(409, 'username_taken', 'Taken.'), true)).toEqual({ state: 'error', message: 'Taken.' })
    expect(sendFailure(fail(400, 'validation_failed', 'password: Too short.'), false)).toEqual({
      state: 'error',
      message: 'password: Too short.',
    })
  })

  it('builds the app link with the token encoded', () => {
    expect(appLink('invite', 'a b#c')).toBe('quillbank://invite#a%20b%23c')
    expect(appLink('reset', 't')).toBe('quillbank://reset-password#t')
  })
})

describe('SetPasswordForm', () => {
  afterEach(() => vi.restoreAllMocks())

  async function open(kind: 'invite' | 'reset', hash: string) {
    const router = createRouter({
      history: createMemoryHistory(),
      routes: [
        { path: '/invite', component: { template: '<div />' } },
        { path: '/reset-password', component: { template: '<div />' } },
        { path: '/login', component: { template: '<div />' } },
      ],
    })
    await router.push(`/${kind === 'invite' ? 'invite' : 'reset-password'}?from=mail${hash}`)
    const wrapper = mount(SetPasswordForm, { props: { kind }, global: { plugins: [router, createHead()] } })
    await flushPromises()
    return { wrapper, router }
  }

  it('without a fragment shows "Link not found" and asks the server nothing', async () => {
    const lookup = vi.spyOn(useApi().invites, 'lookup')
    const { wrapper } = await open('invite', '')
    expect(wrapper.text()).toContain('Link not found')
    expect(wrapper.text()).toContain('Check that you copied the whole link from the email.')
    expect(lookup).not.toHaveBeenCalled()
  })

  it('takes the token off the address bar, keeps the query, and prefills the user name', async () => {
    const lookup = vi.spyOn(useApi().invites, 'lookup').mockResolvedValue({
      data: { email: 'noah@x', full_name: 'Noah Fischer', username: 'noah', company_name: 'Brightforge', existing_user: false },
    })
    const { wrapper, router } = await open('invite', '#tok%201')
    expect(lookup).toHaveBeenCalledWith('tok 1')
    expect(router.currentRoute.value.hash).toBe('')
    expect(router.currentRoute.value.query).toEqual({ from: 'mail' })
    expect(wrapper.text()).toContain('Welcome, Noah Fischer. Set up the account for noah@x.')
    expect((wrapper.get('#set-username').element as HTMLInputElement).value).toBe('noah')
    expect(wrapper.get('button[type=submit]').text()).toBe('Create account')
  })

  it('lets an existing user join with one click and sends no password', async () => {
    vi.spyOn(useApi().invites, 'lookup').mockResolvedValue({
      data: { email: 'd@x', full_name: 'Dmitri', username: 'dmitri', company_name: 'Harbor Labs', existing_user: true },
    })
    const accept = vi.spyOn(useApi().invites, 'accept').mockResolvedValue({
      data: { company_id: 'c', company_name: 'Harbor Labs', username: 'dmitri', existing_user: true },
    })
    const { wrapper } = await open('invite', '#t')
    expect(wrapper.find('input').exists()).toBe(false)
    await wrapper.get('form').trigger('submit')
    await flushPromises()
    expect(accept).toHaveBeenCalledWith({ token: 't' })
    expect(wrapper.text()).toContain('You joined')
    expect(wrapper.text()).toContain('Harbor Labs is now in your company list. Sign in to open it.')
  })

  it('shows the gone state when the link was used meanwhile', async () => {
    vi.spyOn(useApi().invites, 'lookupReset').mockResolvedValue({ data: { email: 'q@x', username: 'quinn', expires_at: '' } })
    vi.spyOn(useApi().invites, 'completeReset').mockRejectedValue(fail(410, 'gone'))
    const { wrapper } = await open('reset', '#r')
    await wrapper.get('#set-password').setValue('Abcde1!')
    await wrapper.get('#set-confirm').setValue('Abcde1!')
    await wrapper.get('form').trigger('submit')
    await flushPromises()
    expect(wrapper.text()).toContain('This link no longer works')
  })

  it('retries a failed lookup', async () => {
    const lookup = vi
      .spyOn(useApi().invites, 'lookupReset')
      .mockRejectedValueOnce(fail(503, '', 'Try later.'))
      .mockResolvedValueOnce({ data: { email: 'q@x', username: 'quinn', expires_at: '' } })
    const { wrapper } = await open('reset', '#r')
    expect(wrapper.text()).toContain('Try later.')
    await wrapper.get('button').trigger('click')
    await flushPromises()
    expect(lookup).toHaveBeenCalledTimes(2)
    expect(wrapper.text()).toContain('Pick a password you have not used elsewhere.')
    expect(wrapper.get('button[type=submit]').text()).toBe('Set password')
  })
})
