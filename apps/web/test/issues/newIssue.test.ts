import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { toast } from 'vue-sonner'
import { api } from '@/api'
import NewIssueSheet from '@/features/issues/components/NewIssueSheet.vue'
import type { IssueScope } from '@/features/issues'

const envelope = <T>(data: T) => ({ data })

beforeEach(() => {
  setActivePinia(createPinia())
  vi.spyOn(api.issues, 'listRepoAssignees').mockResolvedValue(envelope([{ login: 'dmitri' }]))
  vi.spyOn(api.issues, 'listRepoLabels').mockResolvedValue(envelope([{ id: 4, name: 'frontend', color: '1d76db' }]))
  vi.spyOn(api.boards, 'getQxLabelStatus').mockResolvedValue(envelope({ missing: [] }))
})
afterEach(() => {
  document.body.innerHTML = ''
})

const scope = (createIssue = vi.fn(async () => ({ placed: true }) as never)): IssueScope => ({
  kind: 'repo',
  key: 'repo-r1',
  repoId: 'r1',
  move: vi.fn(),
  createIssue,
})
const q = <T extends Element = HTMLElement>(sel: string) => document.body.querySelector(sel) as T | null
const button = (text: string) => [...document.body.querySelectorAll('button')].find((b) => b.textContent?.trim() === text)!
async function fill(sel: string, value: string) {
  const el = q<HTMLInputElement>(sel)!
  el.value = value
  el.dispatchEvent(new Event(el.tagName === 'SELECT' ? 'change' : 'input'))
  await flushPromises()
}

describe('NewIssueSheet', () => {
  it('files into the one offered column for QA, with type and priority but no planning fields', async () => {
    const create = vi.fn(async () => ({ placed: false }) as never)
    const warn = vi.spyOn(toast, 'warning').mockImplementation(() => 1)
    const w = mount(NewIssueSheet, {
      props: {
        open: true,
        scope: scope(create),
        repoId: 'r1',
        boardId: 3,
        columns: [{ id: 11, title: 'Backlog' }],
        myRole: 'qa',
      },
      attachTo: document.body,
    })
    await flushPromises()
    expect(document.body.textContent).toContain('Created in Gitea as you. It lands in Backlog.')
    expect(q('#new-issue-points')).toBeNull()
    expect(q('#new-issue-column')).toBeNull()
    button('Create issue').click()
    await flushPromises()
    expect(q('[role="alert"]')?.textContent).toContain('Title is required.')
    await fill('#new-issue-title', '  Login button misaligned  ')
    await fill('#new-issue-type', 'bug')
    button('Create issue').click()
    await flushPromises()
    expect(create).toHaveBeenCalledWith(
      'r1',
      { title: 'Login button misaligned', body: '', assignees: [], labels: [], type: 'bug' },
      3,
      11,
    )
    expect(warn).toHaveBeenCalledWith('Issue created, but it could not be placed on the board')
    expect(w.emitted('created')).toHaveLength(1)
    w.unmount()
  })

  it('asks for a repository on a client board and sends planning fields for developers', async () => {
    const create = vi.fn(async () => ({ placed: true }) as never)
    const w = mount(NewIssueSheet, {
      props: {
        open: true,
        scope: { ...scope(create), kind: 'client', key: 'client-c1', repoId: undefined, clientId: 'c1' },
        boardId: 5,
        columns: [
          { id: 1, title: 'To do', default: false },
          { id: 2, title: 'Doing', default: true },
        ],
        repos: [
          { id: 'r1', full_name: 'acme/shop', role: 'dev' },
          { id: 'r2', full_name: 'acme/api', role: 'read' },
        ],
      },
      attachTo: document.body,
    })
    await flushPromises()
    expect(q<HTMLSelectElement>('#new-issue-repo')!.value).toBe('r1')
    expect(q<HTMLSelectElement>('#new-issue-column')!.value).toBe('2')
    await fill('#new-issue-title', 'Cache stock')
    await fill('#new-issue-points', '5')
    await fill('#new-issue-due', '2026-03-01')
    button('Create issue').click()
    await flushPromises()
    expect(create).toHaveBeenCalledWith(
      'r1',
      expect.objectContaining({ title: 'Cache stock', story_points: 5, due_date: '2026-03-01' }),
      5,
      2,
    )
    w.unmount()
  })
})

describe('missing type and priority labels', () => {
  it("are the board notice's query: one request, one cached value both see, and a reload reaches both", async () => {
    const { effectScope } = await import('vue')
    const { clearAll } = await import('@/shared/composables/useKeyedQuery')
    const { useQxLabelStatus } = await import('@/features/boards')
    const { useQxLabels } = await import('@/features/issues')
    clearAll()
    const status = vi
      .spyOn(api.boards, 'getQxLabelStatus')
      .mockResolvedValueOnce(envelope({ missing: [{ name: 'type/bug' }] }))
      .mockResolvedValueOnce(envelope({ missing: [] }))
    const scope = effectScope()
    const [notice, sheet] = scope.run(() => [useQxLabelStatus(() => 'r1'), useQxLabels('r1')])!
    await flushPromises()
    expect(status).toHaveBeenCalledTimes(1)
    expect(sheet.typeLabelsMissing.value).toBe(true)
    // The labels were added; the sheet's reload clears the notice too.
    await sheet.load()
    expect(status).toHaveBeenCalledTimes(2)
    expect(notice.data.value).toEqual([])
    expect(sheet.typeLabelsMissing.value).toBe(false)
    scope.stop()
  })
})

describe('repository people and labels', () => {
  it('a second form on the same repository starts from the last answer while it reloads', async () => {
    const { effectScope } = await import('vue')
    const { clearAll } = await import('@/shared/composables/useKeyedQuery')
    const { useRepoPeople } = await import('@/features/issues')
    clearAll()
    const first = effectScope()
    const people = first.run(() => useRepoPeople('r1'))!
    await people.load()
    expect(people.assigneeOptions.value.map((o) => o.value)).toEqual(['dmitri'])
    first.stop()
    vi.spyOn(api.issues, 'listRepoAssignees').mockReturnValue(new Promise(() => {}))
    const second = effectScope()
    const again = second.run(() => useRepoPeople('r1'))!
    void again.load()
    expect(again.loading.value).toBe(true)
    expect(again.assigneeOptions.value.map((o) => o.value)).toEqual(['dmitri'])
    expect(again.labelOptions.value.map((o) => o.label)).toEqual(['frontend'])
    second.stop()
  })
})
