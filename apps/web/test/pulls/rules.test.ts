import { describe, expect, it } from 'vitest'
import type { PullCheck, PullCommit, PullReview } from '@quillbank/contract'
import {
  canSendReview,
  checkStatusText,
  checksSummary,
  commitCountText,
  conversation,
  conversationCount,
  diffstatBlocks,
  hunkLastLine,
  initiallyOpen,
  listChange,
  mergeBlockReason,
  parsePatch,
  readMergeMethod,
  reviewCommit,
  reviewers,
  splitSuggestions,
  storeMergeMethod,
  withSuggestion,
  type DraftComment,
} from '@/features/pulls/rules'

const lines = (n: number) => `${Array.from({ length: n }, (_, i) => ` l${i}`).join('\n')}\n`
const run = (status: string, conclusion: string | null, extra: Partial<PullCheck> = {}): PullCheck => ({
  id: `${status}-${conclusion}`,
  workflow: '.gitea/workflows/ci.yml',
  title: 'CI',
  status,
  conclusion,
  ...extra,
})
const person = (login: string) => ({ login, avatar_url: '' })
const review = (login: string, state: string, at: string, extra: Partial<PullReview> = {}): PullReview => ({
  id: Date.parse(at),
  author: person(login),
  state,
  body: '',
  submitted_at: at,
  dismissed: false,
  stale: false,
  comments: [],
  ...extra,
})

describe('diffstat blocks', () => {
  it.each([
    [10, 0, 'aaaaa'],
    [1, 100, 'adddd'],
    [0, 0, '-----'],
    [50, 50, 'aaadd'],
    [3, 1, 'aaaad'],
    [1, 1, 'aaadd'],
    [100, 1, 'aaaad'],
  ])('%i additions, %i deletions → %s', (a, d, want) => {
    expect(
      diffstatBlocks(a, d)
        .map((b) => (b === 'add' ? 'a' : b === 'del' ? 'd' : '-'))
        .join(''),
    ).toBe(want)
  })
})

describe('files open at first', () => {
  it.each([
    ['299, 1500, 400: the first two open', [299, 1500, 400], [true, true, false]],
    ['a later 150-line file opens while the total stays below 2000', [299, 1500, 150], [true, true, true]],
    ['the file reaching 2000 stops the walk', [299, 1500, 201, 10], [true, true, false, false]],
    ['a file too big to open on its own is skipped, the walk goes on', [2400, 10], [false, true]],
  ])('%s', (_name, sizes, want) => {
    expect(initiallyOpen(sizes.map((n) => ({ patch: lines(n) })))).toEqual(want)
  })
})

describe('diff parsing', () => {
  it('numbers old and new lines from the hunk headers, skipping what lies outside hunks', () => {
    const patch =
      'diff --git a/x b/x\n@@ -3,2 +3,3 @@ fn\n ctx\n-old\n+new\n+more\n\\ No newline at end of file\n@@ -20 +21 @@\n-x\n'
    expect(parsePatch(patch).map((r) => [r.kind, r.old, r.new, r.code])).toEqual([
      ['hunk', null, null, '@@ -3,2 +3,3 @@ fn'],
      ['ctx', 3, 3, 'ctx'],
      ['del', 4, null, 'old'],
      ['add', null, 4, 'new'],
      ['add', null, 5, 'more'],
      ['hunk', null, null, '@@ -20 +21 @@'],
      ['del', 20, null, 'x'],
    ])
  })
})

describe('word changes', () => {
  it('marks the differing middle of paired lines, not of unpaired or wholly different ones', () => {
    const rows = parsePatch('@@ -1,4 +1,4 @@\n-const a = 1\n-xyz\n+const a = 22\n+abc\n-only\n ctx\n-x\n+x y\n+z\n')
    expect(rows.filter((r) => r.kind !== 'hunk').map((r) => [r.kind, r.code, r.changed ?? null])).toEqual([
      ['del', 'const a = 1', [10, 11]],
      ['del', 'xyz', null],
      ['add', 'const a = 22', [10, 12]],
      ['add', 'abc', null],
      ['del', 'only', null],
      ['ctx', 'ctx', null],
      ['del', 'x', null],
      ['add', 'x y', null],
      ['add', 'z', null],
    ])
  })
})

describe('suggestions', () => {
  it('splits markdown from suggestion blocks; an empty block adds nothing; an unclosed one stays text', () => {
    expect(splitSuggestions('\nLook:\n```suggestion extra\n  a\n  b\n```\n\nthen\n```suggestion\n```')).toEqual([
      { kind: 'text', text: 'Look:' },
      { kind: 'suggestion', lines: ['  a', '  b'] },
      { kind: 'text', text: 'then' },
      { kind: 'suggestion', lines: [] },
    ])
    expect(splitSuggestions('x\n```suggestion\ny')).toEqual([
      { kind: 'text', text: 'x' },
      { kind: 'text', text: '```suggestion\ny' },
    ])
  })
  it('adds a block with the line on a new line when needed, and finds the replaced line of a hunk', () => {
    expect(withSuggestion('', 'code')).toBe('```suggestion\ncode\n```\n')
    expect(withSuggestion('Why', 'code')).toBe('Why\n```suggestion\ncode\n```\n')
    expect(hunkLastLine('@@ -1,2 +1,2 @@\n a\n+  if (x)\n\n')).toBe('  if (x)')
  })
})

describe('reviews', () => {
  it.each([
    ['request_changes', '', 0, false],
    ['comment', '  ', 0, false],
    ['approve', '', 0, true],
    ['request_changes', '', 1, true],
    ['comment', 'ok', 0, true],
  ] as const)('%s with summary %j and %i drafts: %s', (verdict, summary, drafts, ok) => {
    expect(canSendReview(verdict, summary, drafts)).toBe(ok)
  })
  it('sends on the first draft’s commit, else the file list’s head, else the pull request’s', () => {
    const d = (sha: string) => ({ sha }) as DraftComment
    expect(reviewCommit([d(''), d('s1')], 'files', 'pull')).toBe('s1')
    expect(reviewCommit([], 'files', 'pull')).toBe('files')
    expect(reviewCommit([], undefined, 'pull')).toBe('pull')
  })
  it('lists requested reviewers first with their latest counted verdict, then the others', () => {
    const list = reviewers({
      requested_reviewers: [person('ann'), person('bob')],
      reviews: [
        review('ann', 'approved', '2026-01-02T00:00:00Z'),
        review('ann', 'changes_requested', '2026-01-01T00:00:00Z'),
        review('cat', 'commented', '2026-01-01T00:00:00Z'),
        review('dan', 'approved', '2026-01-01T00:00:00Z', { dismissed: true }),
        review('eve', 'pending', '2026-01-01T00:00:00Z'),
      ],
    })
    expect(list.map((r) => `${r.login}:${r.verdict}`)).toEqual(['ann:approved', 'bob:requested', 'cat:commented'])
  })
})

describe('checks and merging', () => {
  it('classes checks: failure or cancelled beats pending beats success', () => {
    expect(checksSummary([run('completed', 'success'), run('in_progress', null)])).toBe('pending')
    expect(checksSummary([run('in_progress', null), run('completed', 'cancelled')])).toBe('failure')
    expect(checksSummary([run('completed', 'success'), run('completed', 'skipped')])).toBe('success')
  })
  it.each([
    ['failed check', { canMerge: true, draft: false, checks: [run('completed', 'failure')] }, 'Some checks were not successful.'],
    [
      'cancelled run',
      { canMerge: true, draft: false, checks: [run('completed', 'cancelled')] },
      'Some checks were not successful.',
    ],
    ['pending check', { canMerge: true, draft: false, checks: [run('in_progress', null)] }, null],
    ['draft', { canMerge: true, draft: true, checks: [run('completed', 'failure')] }, 'This pull request is still a draft.'],
    ['not a developer', { canMerge: false, draft: true, checks: [] }, 'Only developers on this project can merge.'],
  ])('%s', (_n, input, want) => {
    expect(mergeBlockReason(input)).toBe(want)
  })
  it('words the status with the run’s duration', () => {
    const t = { started_at: '2026-01-01T00:00:00Z', completed_at: '2026-01-01T00:03:07Z' }
    expect(checkStatusText(run('completed', 'success', t), 0)).toBe('Successful in 3m 07s')
    expect(checkStatusText(run('completed', 'cancelled', t), 0)).toBe('Cancelled after 3m 07s')
    expect(checkStatusText(run('completed', 'timed_out', t), 0)).toBe('Failed after 3m 07s')
    expect(checkStatusText(run('completed', 'skipped', t), 0)).toBe('3m 07s')
    expect(checkStatusText(run('completed', 'action_required'), 0)).toBe('Action required')
    expect(checkStatusText(run('queued', null), 0)).toBe('In progress')
  })
  it.each([
    [null, 'merge'],
    ['squash', 'squash'],
    ['rebase', 'rebase'],
    ['fast-forward', 'merge'],
  ])('stored merge method %j reads as %s', (stored, want) => {
    expect(readMergeMethod({ getItem: () => stored })).toBe(want)
  })
  it('ignores storage errors', () => {
    const broken = {
      getItem: () => {
        throw new Error('denied')
      },
      setItem: () => {
        throw new Error('full')
      },
    }
    expect(readMergeMethod(broken)).toBe('merge')
    expect(() => storeMergeMethod(broken, 'squash')).not.toThrow()
  })
})

describe('conversation', () => {
  const commit = (sha: string, login: string, at: string): PullCommit => ({
    sha,
    message: `m ${sha}`,
    author: { login, name: login, avatar_url: '' },
    created_at: at,
    html_url: '',
  })
  it('starts with the description, orders the rest by time, merges runs of commits by one author and leaves out pending reviews', () => {
    const entries = conversation(
      {
        body: '',
        author: person('ann'),
        created_at: '2026-01-01T00:00:00Z',
        reviews: [review('bob', 'approved', '2026-01-01T05:00:00Z'), review('bob', 'pending', '2026-01-01T06:00:00Z')],
      },
      [{ id: 1, body: 'hi', author: { id: 0, login: 'cat' }, created_at: '2026-01-01T03:00:00Z', updated_at: '' }],
      [
        commit('a', 'ann', '2026-01-01T01:00:00Z'),
        commit('b', 'ann', '2026-01-01T02:00:00Z'),
        commit('c', 'ann', '2026-01-01T04:00:00Z'),
      ],
      [review('me', 'commented', '2026-01-01T07:00:00Z', { body: 'sending' })],
    )
    expect(entries.map((e) => (e.kind === 'commits' ? `commits:${e.commits.length}` : e.kind))).toEqual([
      'comment',
      'commits:2',
      'comment',
      'commits:1',
      'review',
      'review',
    ])
    // Comments count, reviews only with a body.
    expect(conversationCount(entries)).toBe(3)
  })
  it.each([
    [3, 5, '3 commits'],
    [null, 1, '1 commit'],
    [null, null, 'commits'],
  ])('commit count from loaded %j and field %j: %s', (loaded, field, want) => {
    expect(commitCountText(loaded, field)).toBe(want)
  })
})

describe('sidebar edits', () => {
  it('applies removals and additions to the current list, keeping entries added meanwhile', () => {
    expect(listChange(['a', 'b', 'x'], ['a', 'b'], ['b', 'c'])).toEqual({ next: ['b', 'x', 'c'], added: ['c'], removed: ['a'] })
    expect(listChange(['a'], ['a'], ['a'])).toBeNull()
  })
})
