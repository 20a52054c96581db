import { describe, expect, it } from 'vitest'
import { EXPIRED_TEXT, callbackErrorText, callbackStep, desktopLink, readCallbackQuery } from '@/features/gitea/callback'
import { connectionView } from '@/features/gitea/connection'

describe('Gitea callback query', () => {
  it.each([
    ['plain', { code: 'c1', state: 's1' }, { code: 'c1', state: 's1', error: '' }],
    [
      'repeated keys take the first value',
      { code: ['c1', 'c2'], state: [null, 's2', 's3'] },
      { code: 'c1', state: 's2', error: '' },
    ],
    [
      'error_description before error',
      { error: 'access_denied', error_description: 'The user said no' },
      { code: '', state: '', error: 'The user said no' },
    ],
    ['error alone', { error: 'access_denied', state: 's' }, { code: '', state: 's', error: 'access_denied' }],
    [
      'an empty error_description falls back to error',
      { error: 'access_denied', error_description: '' },
      { code: '', state: '', error: 'access_denied' },
    ],
    ['nothing', {}, { code: '', state: '', error: '' }],
  ])('%s', (_, q, want) => {
    expect(readCallbackQuery(q)).toEqual(want)
  })

  it('hands a desktop sign-in finished in a browser to the app, with the query rebuilt', () => {
    const q = readCallbackQuery({ code: 'a b&c', state: 'desktop.xyz', extra: 'dropped' })
    expect(callbackStep(q, false)).toEqual({
      kind: 'handover',
      link: 'quillbank://settings/gitea/callback?code=a+b%26c&state=desktop.xyz',
    })
    expect(desktopLink({ code: '', state: 'desktop.xyz', error: 'no' })).toBe(
      'quillbank://settings/gitea/callback?state=desktop.xyz&error_description=no',
    )
    // Inside the app the same query is exchanged, not handed over again.
    expect(callbackStep(q, true)).toEqual({ kind: 'exchange', code: 'a b&c', state: 'desktop.xyz' })
  })

  it.each([
    [
      'Gitea error shown as it came',
      { code: 'c', state: 's', error: 'The user said no' },
      { kind: 'failed', message: 'The user said no' },
    ],
    ['missing code', { code: '', state: 's', error: '' }, { kind: 'failed', message: EXPIRED_TEXT }],
    ['missing state', { code: 'c', state: '', error: '' }, { kind: 'failed', message: EXPIRED_TEXT }],
    ['both', { code: 'c', state: 's', error: '' }, { kind: 'exchange', code: 'c', state: 's' }],
  ])('browser: %s', (_, q, want) => {
    expect(callbackStep(q, false)).toEqual(want)
  })

  it.each([
    ['gitea_linked', 'That Gitea account is already connected to another member.'],
    ['gitea_oauth_rejected', 'The connection expired. Try again. Gitea refused the sign-in.'],
    ['oauth_state_invalid', 'The connection expired. Try again.'],
    ['gitea_forbidden', 'mapped'],
  ])('exchange failure %s', (code, want) => {
    expect(callbackErrorText(code, () => 'mapped')).toBe(want)
  })
})

describe('Gitea connection view', () => {
  const conn = (c: Partial<{ connected: boolean; reconnect_required: boolean }>) => ({
    connected: false,
    login: 'olivia',
    expires_at: null,
    reconnect_required: false,
    ...c,
  })
  it.each([
    ['loading', { loaded: false, notConfigured: false, gitea: null }, { kind: 'loading' }],
    ['not configured', { loaded: true, notConfigured: true, gitea: null }, { kind: 'not-configured' }],
    ['failed', { loaded: true, notConfigured: false, gitea: null }, { kind: 'failed' }],
    [
      'connected',
      { loaded: true, notConfigured: false, gitea: conn({ connected: true }) },
      { kind: 'connected', warning: false, login: 'olivia', expiresAt: null },
    ],
    [
      'connected but expired',
      { loaded: true, notConfigured: false, gitea: conn({ connected: true, reconnect_required: true }) },
      { kind: 'connected', warning: true, login: 'olivia', expiresAt: null },
    ],
    [
      'not connected',
      { loaded: true, notConfigured: false, gitea: conn({}) },
      { kind: 'not-connected', warning: false, button: 'Connect Gitea' },
    ],
    [
      'lapsed',
      { loaded: true, notConfigured: false, gitea: conn({ reconnect_required: true }) },
      { kind: 'not-connected', warning: true, button: 'Reconnect Gitea' },
    ],
  ])('%s', (_, input, want) => {
    expect(connectionView(input)).toEqual(want)
  })
})
