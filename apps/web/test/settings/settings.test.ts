import { mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import {
  PICTURE_MAX_BYTES,
  PROFILE_FALLBACK_ERROR,
  detailsCheck,
  hasUploadedPicture,
  memberSince,
  needsEmailConfirmation,
  passwordCheck,
  pictureProblem,
  profileError,
} from '@/features/settings/profile'
import UpdateNotes from '@/features/settings/components/UpdateNotes.vue'
import { noteBlocks, shownReleases } from '@/features/settings/updateNotes'
import { buildLine, serverHost, shellVersionOf, shownVersion } from '@/features/settings/version'

describe('version shown on About', () => {
  it.each([
    ['0.19.0', '0.19.0+42', true, '0.19.0+42'],
    ['0.19.0', '0.18.2+42', true, '0.19.0'],
    ['0.19.0', '0.19.0+42', false, '0.19.0'],
    ['0.19.0', '0.19.0', true, '0.19.0'],
    ['0.19.0', '0.19.0+0', true, '0.19.0'],
    ['0.19.0', '0.19.0+042', true, '0.19.0'],
    ['0.19.0', '0.19.0+4a', true, '0.19.0'],
    ['0.19.0', '0.19.0+', true, '0.19.0'],
    ['0.19.0', '+42', true, '0.19.0'],
    ['0.19.0', '0.19.0+1+2', true, '0.19.0'],
    ['0.19.0', '0.0.0-dev', true, '0.19.0'],
    ['0.19.0', '', true, '0.19.0'],
  ])('app %s, shell %s, desktop %s → v%s', (app, shell, desktop, shown) => {
    expect(shownVersion(app, shell, desktop)).toBe(shown)
  })

  it('names the shell and the web client as the shell’s About dialog does', () => {
    expect(buildLine({ shellVersion: '0.0.0-dev', uiVersion: '0.19.0', source: 'embedded' })).toBe(
      'Shell 0.0.0-dev · Web client 0.19.0 (embedded)',
    )
    expect(buildLine({ shellVersion: '1.0.0', uiVersion: '1.1.0', source: 'live' })).toBe('Shell 1.0.0 · Web client 1.1.0 (live)')
  })

  it('takes the updater version first and the live UI status only when that is empty', () => {
    expect(shellVersionOf('0.19.0+7', '0.19.0+3')).toBe('0.19.0+7')
    expect(shellVersionOf('', '0.19.0+3')).toBe('0.19.0+3')
    expect(shellVersionOf(undefined, undefined)).toBe('')
  })

  it.each([
    ['/api/v1', 'http://127.0.0.1:4100', '127.0.0.1:4100'],
    ['https://work.example.com/api/v1', 'quillbank-app://app', 'work.example.com'],
    ['/api/v1', 'null', '—'],
  ])('server of %s on %s is %s', (base, origin, host) => {
    expect(serverHost(base, origin)).toBe(host)
  })
})

describe('release notes', () => {
  it('splits a text into paragraphs and lists of neighbouring items, without blank lines', () => {
    const text = 'Faster start.\n\n- One\n- Two\r\n\n- Three\nThanks to everyone.\n- Four\n  \n-not an item'
    expect(noteBlocks(text)).toEqual([
      { kind: 'paragraph', text: 'Faster start.' },
      { kind: 'list', items: ['One', 'Two', 'Three'] },
      { kind: 'paragraph', text: 'Thanks to everyone.' },
      { kind: 'list', items: ['Four'] },
      { kind: 'paragraph', text: '-not an item' },
    ])
    expect(noteBlocks('')).toEqual([])
  })

  it('shows only releases with notes, headed by their version only when there are several', () => {
    const list = [
      { version: '0.20.0', notes: ['New board'] },
      { version: '0.19.5', notes: [] },
      { version: '0.19.4', notes: [' '] },
    ]
    expect(shownReleases(list)).toEqual([{ version: '0.20.0', notes: ['New board'], heading: false }])
    const two = shownReleases([...list, { version: '0.19.3', notes: ['Fix'] }])
    expect(two.map((r) => [r.version, r.heading])).toEqual([
      ['0.20.0', true],
      ['0.19.3', true],
    ])
  })

  it('renders a text as paragraphs and bullets, and a release list with version headings', () => {
    const text = mount(UpdateNotes, { props: { notes: 'Intro\n- a\n- b' } })
    expect(text.findAll('p').map((p) => p.text())).toEqual(['Intro'])
    expect(text.findAll('ul')).toHaveLength(1)
    expect(text.findAll('li').map((li) => li.text())).toEqual(['a', 'b'])

    const list = mount(UpdateNotes, {
      props: {
        notes: [
          { version: '0.20.0', notes: ['x'] },
          { version: '0.19.9', notes: ['y', 'z'] },
        ],
      },
    })
    expect(list.findAll('h3').map((h) => h.text())).toEqual(['v0.20.0', 'v0.19.9'])
    expect(list.findAll('ul')).toHaveLength(2)
  })
})

describe('profile rules', () => {
  it.each([
    ['/api/v1/users/u1/avatar?v=3', true],
    ['/api/v1/users/u1/avatar?size=96&v=12', true],
    ['/api/v1/users/u1/avatar?v=g8f3a', false],
    ['https://gitea.example.com/avatars/abc', false],
    ['', false],
    [null, false],
  ])('picture %s is an upload: %s', (url, uploaded) => {
    expect(hasUploadedPicture(url)).toBe(uploaded)
  })

  it('refuses pictures over 5 MB and takes one of exactly 5 MB', () => {
    expect(pictureProblem({ size: PICTURE_MAX_BYTES })).toBeNull()
    expect(pictureProblem({ size: PICTURE_MAX_BYTES + 1 })).toBe('That file is over 5 MB. Choose a smaller photo.')
  })

  it.each([
    [['', '', ''], 'Username is required.'],
    [['  ', 'Olivia', 'o@x.io'], 'Username is required.'],
    [['olivia', ' ', ''], 'Full name is required.'],
    [['olivia', 'Olivia', ''], 'Enter a valid email address.'],
    [['olivia', 'Olivia', 'olivia.example.com'], 'Enter a valid email address.'],
    [['olivia', 'Olivia', ' o@x.io '], null],
  ] as const)('details %j → %s', ([u, n, e], message) => {
    expect(detailsCheck(u, n, e)).toBe(message)
  })

  it.each([
    [['', 'weak', 'other'], 'Enter your current password.'],
    [['old', 'weak', 'other'], 'New password does not meet all requirements.'],
    [['old', 'Strong1!é', 'x'], 'New password contains an unsupported character.'],
    [['old', 'Strong1!', 'Strong1?'], 'New passwords do not match.'],
    [['old', 'Strong1!', ''], 'New passwords do not match.'],
    [['old', 'Strong1!', 'Strong1!'], null],
  ] as const)('password %j → %s', ([c, n, f], message) => {
    expect(passwordCheck(c, n, f)).toBe(message)
  })

  it('reads the server text, then the failure message, then the fallback', () => {
    expect(profileError({ data: { error: 'email: taken' }, message: 'HTTP 409' })).toBe('email: taken')
    expect(profileError(new Error('offline'))).toBe('offline')
    expect(profileError({ data: { error: ' ' }, message: '' })).toBe(PROFILE_FALLBACK_ERROR)
    expect(profileError(null)).toBe('Something went wrong. Please try again.')
  })

  it('asks for confirmation when the reply note mentions it in any case', () => {
    expect(needsEmailConfirmation('We sent a link. Open it to CONFIRM your new address.')).toBe(true)
    expect(needsEmailConfirmation('Saved.')).toBe(false)
    expect(needsEmailConfirmation(undefined)).toBe(false)
  })

  it('dates membership in British English with the full month', () => {
    expect(memberSince('2024-03-05T10:00:00Z')).toBe('5 March 2024')
    expect(memberSince('')).toBe('—')
    expect(memberSince('not a date')).toBe('—')
  })
})
