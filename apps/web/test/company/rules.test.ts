import { describe, expect, it } from 'vitest'
import type { CompanyGitea, InstanceGitea } from '@quillbank/contract'
import {
  REPLACE_EMPTY_TEXT,
  draftFrom,
  isDirty,
  keepActions,
  keepLine,
  saveBody,
  type CompanyGiteaDraft,
} from '@/features/company/botToken'
import {
  ACCENT_INVALID_TEXT,
  DEFAULT_ACCENT,
  LOGO_TOO_BIG_TEXT,
  accentProblem,
  canSaveAccent,
  logoProblem,
  pickerColour,
} from '@/features/company/branding'
import {
  REENTER_HINT,
  adminGiteaBody,
  addressMoves,
  instanceErrorText,
  secretRules,
  tokenPlaceholder,
} from '@/features/company/instance'
import { addTag, addTags, removeTag } from '@/features/company/tags'

describe('tag input', () => {
  const owners = ['Acme', 'brightforge']
  it.each([
    ['a new name is trimmed and added', '  greenleaf ', [...owners, 'greenleaf']],
    ['a leading @ is dropped', '@greenleaf', [...owners, 'greenleaf']],
    ['an empty text is ignored', '   ', owners],
    ['a lone @ is ignored', '@', owners],
    ['a name present in another letter case is ignored', 'ACME', owners],
    ['... also behind an @', '@BrightForge', owners],
  ])('%s', (_, text, want) => {
    expect(addTag(owners, text)).toEqual(want)
  })

  it('keeps the same list when nothing changes, so callers can tell', () => {
    expect(addTag(owners, 'acme')).toBe(owners)
  })

  it('ignores additions beyond 50 tags and cuts a tag at 100 characters', () => {
    const full = Array.from({ length: 50 }, (_, i) => `owner${i}`)
    expect(addTag(full, 'one-more')).toBe(full)
    expect(addTag(full.slice(1), 'one-more')).toHaveLength(50)
    expect(addTag([], 'x'.repeat(140))).toEqual(['x'.repeat(100)])
  })

  it('adds each comma-separated part of a paste once, and removes by position', () => {
    expect(addTags(['acme'], 'a, @b,,A ,acme')).toEqual(['acme', 'a', 'b'])
    expect(removeTag(['a', 'b', 'c'], 1)).toEqual(['a', 'c'])
  })
})

describe('bot token', () => {
  const stored: CompanyGitea = {
    repo_org: 'brightforge',
    allowed_owners: ['acme', 'greenleaf'],
    bot_token_set: true,
    bot_token_hint: '…f3a9',
  }
  const keep = draftFrom(stored)
  const with_ = (d: Partial<CompanyGiteaDraft>): CompanyGiteaDraft => ({ ...keep, ...d })

  it.each([
    [{ bot_token_set: true, bot_token_hint: '…f3a9' }, 'Set, ends in ••••f3a9'],
    [{ bot_token_set: true, bot_token_hint: '....f3a9' }, 'Set, ends in ••••f3a9'],
    [{ bot_token_set: true, bot_token_hint: 'f3a9' }, 'Set, ends in ••••f3a9'],
    [{ bot_token_set: false, bot_token_hint: '' }, 'Not set'],
  ])('keep line for %o', (s, want) => {
    expect(keepLine(s)).toBe(want)
  })

  it('offers "Replace" and "Remove" for a stored token, only "Set token" without one', () => {
    expect(keepActions({ bot_token_set: true })).toEqual({ replaceLabel: 'Replace', canRemove: true })
    expect(keepActions({ bot_token_set: false })).toEqual({ replaceLabel: 'Set token', canRemove: false })
  })

  it.each<[string, Partial<CompanyGiteaDraft>, boolean]>([
    ['untouched', {}, false],
    ['organization only padded', { repoOrg: ' brightforge ' }, false],
    ['organization changed', { repoOrg: 'bf' }, true],
    ['owners reordered', { owners: ['greenleaf', 'acme'] }, true],
    ['owner removed', { owners: ['acme'] }, true],
    ['replace mode, even before typing', { mode: 'replace' }, true],
    ['clear mode', { mode: 'clear' }, true],
  ])('Save enabled: %s', (_, d, want) => {
    expect(isDirty(stored, with_(d))).toBe(want)
  })

  it.each<[string, Partial<CompanyGiteaDraft>, ReturnType<typeof saveBody>]>([
    ['keep sends no token', { repoOrg: ' bf ' }, { body: { repo_org: 'bf', allowed_owners: ['acme', 'greenleaf'] } }],
    [
      'replace sends the trimmed token',
      { mode: 'replace', newToken: ' tok-123 ' },
      { body: { repo_org: 'brightforge', allowed_owners: ['acme', 'greenleaf'], bot_token: 'tok-123' } },
    ],
    ['replace with nothing typed stops', { mode: 'replace', newToken: '  ' }, { problem: REPLACE_EMPTY_TEXT }],
    [
      'clear sends an empty token',
      { mode: 'clear', newToken: 'left over' },
      { body: { repo_org: 'brightforge', allowed_owners: ['acme', 'greenleaf'], bot_token: '' } },
    ],
  ])('body: %s', (_, d, want) => {
    expect(saveBody(with_(d))).toEqual(want)
  })
})

describe('accent colour', () => {
  it.each([
    ['', ''],
    ['#7b5df9', ''],
    ['#7B5DF9', ''],
    ['7b5df9', ACCENT_INVALID_TEXT],
    ['#7b5df', ACCENT_INVALID_TEXT],
    ['#7b5dfz', ACCENT_INVALID_TEXT],
    ['#fff', ACCENT_INVALID_TEXT],
  ])('%j → %j', (text, want) => {
    expect(accentProblem(text)).toBe(want)
  })

  it('shows the default gold in the picker while the text is not a colour', () => {
    expect(pickerColour('#7B5DF9')).toBe('#7b5df9')
    expect(pickerColour('#7b5')).toBe(DEFAULT_ACCENT)
    expect(pickerColour('')).toBe('#b8860b')
  })

  it.each<[string, string, string, boolean, boolean]>([
    ['a new colour', '#7b5df9', '', false, true],
    ['the stored colour in capitals', '#7B5DF9', '#7b5df9', false, false],
    ['an invalid text', '#7b5', '', false, false],
    ['busy', '#7b5df9', '', true, false],
    ['emptied while one is stored: resets like "Use default"', '', '#7b5df9', false, true],
    ['empty with nothing stored', '', '', false, false],
  ])('Save for %s', (_, text, stored, busy, want) => {
    expect(canSaveAccent(text, stored, busy)).toBe(want)
  })

  it('refuses a logo over 512 KB and takes one of exactly 512 KB', () => {
    expect(logoProblem({ size: 600 * 1024 })).toBe(LOGO_TOO_BIG_TEXT)
    expect(logoProblem({ size: 524_289 })).toBe(LOGO_TOO_BIG_TEXT)
    expect(logoProblem({ size: 524_288 })).toBe('')
  })
})

describe('instance Gitea form', () => {
  const stored: InstanceGitea = {
    configured: true,
    server_version: '1.22.3',
    url: 'https://git.brightforge.dev/gitea',
    allow_insecure_http: false,
    oauth_client_id: 'qb-client',
    service_token_set: true,
    service_token_hint: '…9c1e',
    oauth_client_secret_set: true,
    oauth_redirect_url: '',
    webhook_url: '',
    webhook_secret_set: false,
  }

  it.each([
    ['same address', stored.url, false],
    ['only the path changes', 'https://git.brightforge.dev/', false],
    ['host letter case only', 'https://GIT.brightforge.dev/x', false],
    ['another host', 'https://git.example.com', true],
    ['another scheme', 'http://git.brightforge.dev/gitea', true],
    ['another port', 'https://git.brightforge.dev:3000/gitea', true],
    ['typed address emptied', '  ', false],
    ['not an address yet', 'git.brightforge', true],
  ])('address moves: %s', (_, typed, want) => {
    expect(addressMoves(stored.url, typed)).toBe(want)
  })

  it('asks for every stored secret again when the host changes, and only the stored ones', () => {
    expect(secretRules(stored, 'https://git.example.com')).toMatchObject({
      moves: true,
      tokenRequired: true,
      secretRequired: true,
      tokenHint: REENTER_HINT,
    })
    expect(secretRules({ ...stored, oauth_client_secret_set: false }, 'https://git.example.com')).toMatchObject({
      tokenRequired: true,
      secretRequired: false,
      secretHint: 'Leave empty to keep the current secret.',
    })
    expect(secretRules(stored, 'https://git.brightforge.dev/new-path')).toMatchObject({
      moves: false,
      tokenRequired: false,
      tokenHint: 'Leave empty to keep the current token.',
    })
    expect(secretRules({ ...stored, url: '' }, 'https://git.example.com').moves).toBe(false)
  })

  it('sends secrets only when typed', () => {
    const d = {
      url: ' https://git.example.com ',
      allowInsecureHttp: false,
      serviceToken: '',
      oauthClientId: ' id ',
      oauthClientSecret: '  ',
    }
    expect(adminGiteaBody(d)).toEqual({ url: 'https://git.example.com', allow_insecure_http: false, oauth_client_id: 'id' })
    expect(adminGiteaBody({ ...d, serviceToken: 'tok', oauthClientSecret: 'sec' })).toMatchObject({
      service_token: 'tok',
      oauth_client_secret: 'sec',
    })
  })

  it('shows the stored token hint after four dots', () => {
    expect(tokenPlaceholder(stored)).toBe('••••9c1e')
    expect(tokenPlaceholder({ service_token_set: false, service_token_hint: '' })).toBe('')
  })

  it.each([
    ['gitea_insecure_url', 'This address uses plain HTTP. Switch to https, or turn on "Allow plain HTTP".'],
    ['gitea_secrets_required', 'Enter the service token and OAuth client secret again when you change the Gitea address.'],
    ['site_admin_required', 'Only the site admin can change these settings.'],
    ['something_else', 'server text'],
    [undefined, 'server text'],
  ])('failure text for %s', (code, want) => {
    expect(instanceErrorText(code, 'server text')).toBe(want)
  })
})
