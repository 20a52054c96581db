import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import type { Issue } from '@quillbank/contract'
import { ApiError } from '@/api'
import SprintIssuePicker from '@/features/sprints/components/SprintIssuePicker.vue'

const calls = vi.hoisted(() => ({ scopeIssues: vi.fn(), addIssue: vi.fn() }))
vi.mock('@/api', async (real) => ({ ...(await real<object>()), api: { sprints: calls } }))
const toast = vi.hoisted(() => ({ success: vi.fn(), warning: vi.fn(), error: vi.fn() }))
vi.mock('vue-sonner', () => ({ toast }))

const issue = (number: number, repo = 'acme/storefront', repoId = 'r1'): Issue => ({
  number,
  title: `Issue ${number}`,
  state: 'open',
  html_url: '',
  repo_full_name: repo,
  project_repo_id: repoId,
  type: 'task',
  priority: 'low',
  story_points: 1,
  due_date: null,
  labels: [],
  assignees: [],
  created_at: '',
  updated_at: '',
  blocked: false,
  sprint: null,
  dev: { open_prs: 0, merged_prs: 0, ci: 'none' },
})
const page = (items: Issue[], total: number) => ({ data: { items, total, per_page: 2, truncated: false } })

function mountPicker(hasSprintColumn: (repoId: string) => Promise<boolean> = async () => false) {
  const w = mount(SprintIssuePicker, {
    props: {
      open: false,
      sprint: { id: 's1', name: 'Sprint 16', scope: 'project', scope_id: 'p1' },
      repos: [{ id: 'r2', full_name: 'acme/storefront-api', role: 'dev' }],
      hasSprintColumn,
    },
    attachTo: document.body,
  })
  return w
}
const rows = () => [...document.querySelectorAll('[data-backlog-issue]')].map((e) => e.getAttribute('data-backlog-issue'))
const check = (key: string) => (document.querySelector(`[data-backlog-issue="${key}"] input`) as HTMLInputElement).click()
const button = (text: string) => [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === text)

beforeEach(() => {
  calls.scopeIssues.mockReset()
  calls.addIssue.mockReset()
  Object.values(toast).forEach((f) => f.mockReset())
})
afterEach(() => {
  document.body.innerHTML = ''
})

describe('the backlog picker', () => {
  it('asks for the open backlog by priority and appends further pages', async () => {
    calls.scopeIssues.mockResolvedValueOnce(page([issue(1), issue(2)], 3)).mockResolvedValueOnce(page([issue(3)], 3))
    const w = mountPicker()
    await w.setProps({ open: true })
    await flushPromises()
    expect(calls.scopeIssues).toHaveBeenCalledWith('project', 'p1', {
      state: 'open',
      sprint: 'none',
      sort: 'priority',
      q: '',
      page: 1,
    })
    expect(rows()).toEqual(['acme/storefront#1', 'acme/storefront#2'])
    button('Load more')!.click()
    await flushPromises()
    expect(calls.scopeIssues.mock.calls[1]![2]).toMatchObject({ page: 2 })
    expect(rows()).toEqual(['acme/storefront#1', 'acme/storefront#2', 'acme/storefront#3'])
    expect(button('Load more')).toBeUndefined()
    w.unmount()
  })

  it('adds one after another; a failure stays selected and is named, the added ones leave', async () => {
    const stray = { ...issue(9, 'acme/unknown', ''), project_repo_id: '' }
    const byName = { ...issue(7, 'acme/storefront-api', ''), project_repo_id: '' }
    calls.scopeIssues.mockResolvedValue(page([issue(1), byName, stray, issue(4)], 4))
    calls.addIssue.mockImplementation(async (_id: string, body: { issue_number: number }) => {
      if (body.issue_number === 4)
        throw new ApiError('nope', { statusCode: 403, data: { code: 'gitea_forbidden', error: 'nope' } })
      return { data: { card_moved: body.issue_number !== 1 } }
    })
    const column = vi.fn(async (repoId: string) => repoId === 'r1')
    const w = mountPicker(column)
    await w.setProps({ open: true })
    await flushPromises()
    for (const k of ['acme/storefront#1', 'acme/storefront-api#7', 'acme/unknown#9']) check(k)
    await nextTick()
    expect(button('Add 3 issues')).toBeDefined()
    check('acme/storefront#4')
    await nextTick()
    button('Add 4 issues')!.click()
    await flushPromises()
    expect(calls.addIssue.mock.calls.map((c) => c[1])).toEqual([
      { project_repo_id: 'r1', issue_number: 1 },
      { project_repo_id: 'r2', issue_number: 7 },
      { project_repo_id: 'r1', issue_number: 4 },
    ])
    expect(toast.success).toHaveBeenCalledWith('2 issues added')
    expect(toast.warning).toHaveBeenCalledWith('Added to the sprint, but the card could not be moved')
    expect(document.querySelector('[data-picker-failure]')?.textContent?.trim()).toBe(
      '2 could not be added: Gitea did not allow this with your account.',
    )
    expect(rows()).toEqual(['acme/unknown#9', 'acme/storefront#4'])
    expect(button('Add 2 issues')).toBeDefined()
    expect(w.emitted('added')).toHaveLength(1)
    w.unmount()
  })
})
