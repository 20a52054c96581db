import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createMemoryHistory, createRouter } from 'vue-router'
import { toast } from 'vue-sonner'
import type { Issue, IssueComment, IssueDetail } from '@quillbank/contract'
import { ApiError } from '@/api'
import { clearAll } from '@/shared/composables/useKeyedQuery'
import { api } from '@/api'
import IssueSheet from '@/features/issues/components/IssueSheet.vue'
import { useAuthStore } from '@/features/session'

const base = (number: number): Issue => ({
  number,
  title: `Issue ${number}`,
  state: 'open',
  html_url: `https://g/acme/shop/issues/${number}`,
  repo_full_name: 'acme/shop',
  project_repo_id: 'r1',
  type: null,
  priority: null,
  story_points: null,
  due_date: null,
  labels: [],
  assignees: [],
  created_at: '2026-01-01T10:00:00Z',
  updated_at: '2026-01-01T10:00:00Z',
  blocked: false,
  sprint: null,
  dev: { open_prs: 0, merged_prs: 0, ci: 'none' },
})
const detail = (number: number, author = 'olivia'): IssueDetail => ({
  ...base(number),
  body: '',
  author: { id: 1, login: author },
})
const envelope = <T>(data: T) => ({ data })

beforeEach(() => {
  setActivePinia(createPinia())
  clearAll()
  const auth = useAuthStore()
  auth.user = {
    id: 'u1',
    username: 'quinn',
    gitea_login: 'quinn',
    gitea_user_id: 9,
    permissions: ['projects.issues'],
    roles: [],
  } as never
  auth.gitea = { connected: true, login: 'quinn' } as never
  vi.spyOn(api.issues, 'getIssue').mockImplementation(async (_r, n) => envelope(detail(n)))
  vi.spyOn(api.issues, 'listIssueComments').mockResolvedValue(envelope<IssueComment[]>([]))
  vi.spyOn(api.issues, 'getIssueDependencies').mockResolvedValue(envelope({ blocked_by: [], blocks: [] }))
  vi.spyOn(api.issues, 'getIssueDevelopment').mockResolvedValue(envelope({ branches: [], pull_requests: [], commits: [] }))
  vi.spyOn(api.issues, 'listRepoAssignees').mockResolvedValue(envelope([]))
  vi.spyOn(api.issues, 'listRepoLabels').mockResolvedValue(envelope([]))
  vi.spyOn(api.boards, 'getQxLabelStatus').mockResolvedValue(envelope({ missing: [] }))
  vi.spyOn(api.issues, 'listIssues').mockResolvedValue(envelope({ items: [], total: 0, per_page: 50, truncated: false }))
  vi.spyOn(api.markdown, 'renderMarkdown').mockImplementation(async (_r, t) => envelope({ html: t.map((x) => `<p>${x}</p>`) }))
})
afterEach(() => {
  document.body.innerHTML = ''
})

function sheet(props: Record<string, unknown> = {}) {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [{ path: '/:p(.*)*', component: { render: () => null } }],
  })
  return mount(IssueSheet, {
    props: { repoId: 'r1', issue: base(1), open: true, myRole: 'dev', ...props },
    global: { plugins: [router] },
    attachTo: document.body,
  })
}
const inBody = (sel: string) => document.body.querySelector(sel) as HTMLElement | null
async function type(sel: string, text: string) {
  const el = inBody(sel) as HTMLTextAreaElement
  el.value = text
  el.dispatchEvent(new Event('input'))
  await flushPromises()
}
const rejected = () =>
  new ApiError('Gitea is down', { status: 502, data: { error: 'Gitea is down', code: 'gitea_rejected' } } as never)

describe('IssueSheet comments', () => {
  it('shows a comment at once, then the server one; a failure refills the box with the message above it', async () => {
    let fail!: (e: unknown) => void
    vi.spyOn(api.issues, 'createIssueComment').mockImplementationOnce(() => new Promise((_, rej) => (fail = rej)))
    const w = sheet()
    await flushPromises()
    await type('#issue-comment', '  Looks good  ')
    await w.vm.$nextTick()
    ;(
      inBody(
        '[data-composer="issue-comment"] button.h-8, [data-composer="issue-comment"] div.justify-end button',
      ) as HTMLButtonElement
    ).click()
    await flushPromises()
    expect(inBody('[aria-busy="true"][data-comment-id]')?.textContent).toContain('Sending…')
    expect((inBody('#issue-comment') as HTMLTextAreaElement).value).toBe('')
    // Typed while the first one was on its way.
    await type('#issue-comment', 'second thought')
    fail(rejected())
    await flushPromises()
    expect(inBody('[data-comment-id]')).toBeNull()
    expect((inBody('#issue-comment') as HTMLTextAreaElement).value).toBe('Looks good\n\nsecond thought')
    expect(inBody('[data-issue-comments] [role="alert"]')?.textContent).toContain('Gitea is down')
    w.unmount()
  })

  it('a comment that fails after moving to another issue becomes a toast with "Copy"', async () => {
    let fail!: (e: unknown) => void
    vi.spyOn(api.issues, 'createIssueComment').mockImplementationOnce(() => new Promise((_, rej) => (fail = rej)))
    const err = vi.spyOn(toast, 'error').mockImplementation(() => 1)
    const w = sheet()
    await flushPromises()
    await type('#issue-comment', 'for one')
    ;(inBody('[data-composer="issue-comment"] div.justify-end button') as HTMLButtonElement).click()
    await flushPromises()
    await w.setProps({ issue: base(2) })
    await flushPromises()
    fail(rejected())
    await flushPromises()
    expect(err).toHaveBeenCalledWith(
      'Comment on #1 was not posted',
      expect.objectContaining({ description: 'Gitea is down', action: expect.objectContaining({ label: 'Copy' }) }),
    )
    expect((inBody('#issue-comment') as HTMLTextAreaElement).value).toBe('')
    w.unmount()
  })

  it('keeps a typed comment when the sheet is closed and opened again', async () => {
    const w = sheet()
    await flushPromises()
    await type('#issue-comment', 'half a thought')
    await w.setProps({ open: false })
    await flushPromises()
    await w.setProps({ open: true })
    await flushPromises()
    expect((inBody('#issue-comment') as HTMLTextAreaElement).value).toBe('half a thought')
    w.unmount()
  })
})

describe('IssueSheet rights', () => {
  it.each([
    ['qa', 'readonly', 'quinn', 'QA can only edit issues in the QA column. You can still comment.'],
    ['pm', undefined, 'olivia', 'You can only edit issues you created.'],
  ])('%s member, QA rule %s, author %s', async (myRole, qaRule, author, reason) => {
    vi.mocked(api.issues.getIssue).mockImplementation(async (_r, n) => envelope(detail(n, author)))
    const w = sheet({ myRole, qaRule })
    await flushPromises()
    expect(inBody('[data-issue-readonly]')?.textContent?.replace(/\s+/g, ' ').trim()).toBe(`Opened by @${author}. ${reason}`)
    expect(document.body.textContent).not.toContain('Close issue')
    // The comment box is still there.
    expect(inBody('#issue-comment')).not.toBeNull()
    w.unmount()
  })

  it('E enters edit mode; leaving with changes asks first', async () => {
    const w = sheet()
    await flushPromises()
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'e' }))
    await flushPromises()
    const title = inBody('#issue-edit-title') as HTMLInputElement
    expect(title.value).toBe('Issue 1')
    title.value = 'Renamed'
    title.dispatchEvent(new Event('input'))
    await flushPromises()
    ;[...document.body.querySelectorAll('button')].find((b) => b.textContent?.trim() === 'Cancel')!.click()
    await flushPromises()
    expect(document.body.textContent).toContain('Discard unsaved changes?')
    expect(document.body.textContent).toContain('Your edits to this issue are lost if you cancel now.')
    ;[...document.body.querySelectorAll('button')].find((b) => b.textContent?.trim() === 'Discard changes')!.click()
    await flushPromises()
    expect(inBody('#issue-edit-title')).toBeNull()
    w.unmount()
  })
})

describe('stored comment drafts', async () => {
  const { commentDraft, draftKey, pruneCommentDrafts, saveCommentDraft, DRAFT_MAX_AGE_MS } =
    await import('@/features/issues/sheetState')

  it('are kept per user and issue, and an empty box removes the stored one', () => {
    const mine = draftKey('u1', 'r1', 7)
    saveCommentDraft(mine, 'my words')
    expect(commentDraft(draftKey('u2', 'r1', 7))).toBe('')
    expect(commentDraft(draftKey('u1', 'r1', 8))).toBe('')
    expect(JSON.parse(localStorage.getItem(mine)!).text).toBe('my words')
    saveCommentDraft(mine, '   ')
    expect(localStorage.getItem(mine)).toBeNull()
    expect(commentDraft(mine)).toBe('')
  })

  it('drops drafts older than the limit and stored junk, and keeps the rest and other keys', () => {
    const now = Date.parse('2027-01-04T08:00:00Z')
    saveCommentDraft(draftKey('u1', 'r1', 1), 'fresh', now - 1000)
    saveCommentDraft(draftKey('u1', 'r1', 2), 'stale', now - DRAFT_MAX_AGE_MS - 1)
    localStorage.setItem(draftKey('u1', 'r1', 3), '"no time"')
    localStorage.setItem('qx:recent:u1', '[]')
    pruneCommentDrafts(now)
    expect(Object.keys(localStorage).sort()).toEqual([draftKey('u1', 'r1', 1), 'qx:recent:u1'].sort())
  })
})
