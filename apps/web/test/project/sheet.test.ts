import { describe, expect, it } from 'vitest'
import {
  createProjectBody,
  effectiveRepoMode,
  initialTemplates,
  linkTemplate,
  repoAvailability,
  repoModePending,
  repoPreviewText,
  repoSlug,
  setupToasts,
  templatesForMethodology,
  unavailableText,
  type RepoAvailabilityInput,
  type SheetInput,
} from '@/features/projects/sheet'

describe('repository name from a project name', () => {
  it.each([
    ['Storefront Relaunch', 'storefront-relaunch'],
    ['  ACME -- Shop 2.0!  ', 'acme-shop-2-0'],
    ['!!!', 'project'],
    ['', 'project'],
    ['Café Über', 'caf-ber'],
    ['a'.repeat(99) + ' b', 'a'.repeat(99)],
    ['x'.repeat(120), 'x'.repeat(100)],
  ])('%j → %s', (name, slug) => expect(repoSlug(name)).toBe(slug))

  it('previews punctuation only as <org>/project', () =>
    expect(repoPreviewText('brightforge', '?!.')).toBe('Creates brightforge/project as private.'))
})

describe('repository availability', () => {
  const ready: RepoAvailabilityInput = {
    configured: true,
    authNotConfigured: false,
    repoOrg: 'org',
    connectionLoaded: true,
    connected: true,
  }
  const off = 'Gitea is not configured.'
  it.each<[string, Partial<RepoAvailabilityInput>, string, boolean, string, boolean]>([
    ['all set', {}, '', true, '', true],
    ['Gitea off on the server', { configured: false }, off, false, off, false],
    ['the connection answer said not configured', { authNotConfigured: true }, off, false, off, false],
    ['no organisation', { repoOrg: '' }, 'No Gitea organization is configured.', false, '', true],
    ['not connected', { connected: false }, 'Connect Gitea in Settings to create a repository.', false, '', true],
    ['status not known yet', { configured: null }, '', false, '', false],
    ['connection not loaded yet', { connectionLoaded: false, connected: false }, '', false, '', true],
  ])('%s', (_n, over, createReason, canCreate, linkReason, canLink) => {
    expect(repoAvailability({ ...ready, ...over })).toEqual({ createReason, canCreate, linkReason, canLink })
  })

  it('waits, showing no reason, while the status or the connection is not known', () => {
    const unknown = repoAvailability({ ...ready, configured: null })
    expect([repoModePending('create', unknown), repoModePending('link', unknown), repoModePending('none', unknown)]).toEqual([
      true,
      true,
      false,
    ])
    expect(unavailableText('create', unknown)).toBe('')
    const loading = repoAvailability({ ...ready, connectionLoaded: false })
    expect([repoModePending('create', loading), repoModePending('link', loading)]).toEqual([true, false])
    expect(repoModePending('create', repoAvailability({ ...ready, configured: false }))).toBe(false)
  })

  it('falls back to none for an impossible mode and says why', () => {
    const a = repoAvailability({ ...ready, repoOrg: '' })
    expect(effectiveRepoMode('create', a)).toBe('none')
    expect(unavailableText('create', a)).toBe('No Gitea organization is configured.')
    expect(effectiveRepoMode('link', a)).toBe('link')
    const off = repoAvailability({ ...ready, configured: false })
    expect(unavailableText('link', off)).toBe('Gitea is not configured.')
    expect(effectiveRepoMode('none', repoAvailability(ready))).toBe('none')
  })
})

describe('templates', () => {
  it('follow the methodology, but a link template of "No board" stays', () => {
    expect(templatesForMethodology(initialTemplates(), 'kanban')).toEqual({ create: 'kanban', alsoAdd: 'kanban', link: 'kanban' })
    expect(templatesForMethodology({ create: 'scrum', alsoAdd: 'scrum', link: 'none' }, 'kanban')).toEqual({
      create: 'kanban',
      alsoAdd: 'kanban',
      link: 'none',
    })
  })

  it.each([
    ['boards, use existing', ['Board'], false, 'scrum', undefined],
    ['boards, also add', ['Board'], true, 'scrum', 'kanban'],
    ['no boards', [], false, 'scrum', 'scrum'],
    ['no boards, no board', [], false, 'none', undefined],
  ] as const)('link: %s', (_n, existing, alsoAdd, link, want) => {
    expect(linkTemplate({ create: 'scrum', alsoAdd: 'kanban', link }, { existing: [...existing], alsoAdd })).toBe(want)
  })
})

describe('create request', () => {
  const base: SheetInput = {
    name: '  Web shop ',
    notes: ' Notes \n',
    methodology: 'scrum',
    ownerOnly: false,
    isOwner: false,
    mode: 'create',
    templates: initialTemplates(),
    linkChoice: '',
    linkBoards: { existing: [], alsoAdd: false },
  }

  it.each<[string, Partial<SheetInput>, unknown]>([
    ['create', {}, { name: 'Web shop', notes: 'Notes', methodology: 'scrum', create_repo: true, board_template: 'scrum' }],
    ['none', { mode: 'none' }, { name: 'Web shop', notes: 'Notes', methodology: 'scrum', create_repo: false }],
    [
      'owner-only from an owner',
      { mode: 'none', ownerOnly: true, isOwner: true },
      { name: 'Web shop', notes: 'Notes', methodology: 'scrum', create_repo: false, owner_only: true },
    ],
    [
      'owner-only never from a non-owner',
      { mode: 'none', ownerOnly: true },
      { name: 'Web shop', notes: 'Notes', methodology: 'scrum', create_repo: false },
    ],
    [
      'link onto a repository with boards, also adding one',
      { mode: 'link', linkChoice: 'acme/site', linkBoards: { existing: ['Board'], alsoAdd: true } },
      {
        name: 'Web shop',
        notes: 'Notes',
        methodology: 'scrum',
        create_repo: false,
        link_repo: 'acme/site',
        board_template: 'scrum',
        add_board_anyway: true,
      },
    ],
    [
      'link onto a repository with boards, using them',
      { mode: 'link', linkChoice: 'acme/site', linkBoards: { existing: ['Board'], alsoAdd: false } },
      { name: 'Web shop', notes: 'Notes', methodology: 'scrum', create_repo: false, link_repo: 'acme/site' },
    ],
    [
      'link without boards, no board',
      { mode: 'link', linkChoice: 'acme/site', templates: { create: 'scrum', alsoAdd: 'scrum', link: 'none' } },
      { name: 'Web shop', notes: 'Notes', methodology: 'scrum', create_repo: false, link_repo: 'acme/site' },
    ],
  ])('%s', (_n, over, body) => expect(createProjectBody({ ...base, ...over })).toEqual({ ok: true, body }))

  it.each<[string, Partial<SheetInput>, unknown]>([
    ['blank name', { name: '  ' }, { ok: false, field: 'name', message: 'Name is required.' }],
    ['link without a choice', { mode: 'link' }, { ok: false, message: 'Choose a repository to link, or pick another option.' }],
  ])('refuses %s', (_n, over, want) => expect(createProjectBody({ ...base, ...over })).toEqual(want))
})

describe('setup toasts', () => {
  it.each([
    [undefined, {}],
    [{ errors: [], notices: [] }, {}],
    [
      { errors: ['Could not create the board.', 'Labels missing.'], notices: ['Kept the board.'] },
      { warning: 'Could not create the board. Labels missing.', notice: 'Kept the board.' },
    ],
    [{ errors: 'not a list', notices: [3, 'x'] }, { notice: 'x' }],
  ])('%j', (setup, want) => expect(setupToasts(setup)).toEqual(want))
})
