import { mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import { createMemoryHistory, createRouter } from 'vue-router'
import type { ProjectRepo } from '@quillbank/contract'
import RepoSection from '@/features/repos/components/RepoSection.vue'
import WorkLink from '@/features/work/components/WorkLink.vue'
import { webAddress } from '@/shared/links'

// Addresses from the server become links only when they are web addresses.
const UNSAFE = [
  'javascript:alert(1)',
  ' JavaScript:alert(1)',
  'data:text/html,<b>x</b>',
  'vbscript:x',
  '//evil.test/x',
  'file:///etc/passwd',
]

describe('server addresses', () => {
  it.each<[unknown, string | null]>([
    ['https://git.example.test/acme/api', 'https://git.example.test/acme/api'],
    ['HTTP://git.example.test/x', 'HTTP://git.example.test/x'],
    ...UNSAFE.map((u): [unknown, null] => [u, null]),
    ['', null],
    [null, null],
    [undefined, null],
  ])('%j → %j', (value, expected) => {
    expect(webAddress(value)).toBe(expected)
  })

  const router = () =>
    createRouter({
      history: createMemoryHistory(),
      routes: [{ path: '/:all(.*)*', name: '/[...all]', component: { render: () => null } }],
    })

  it.each(UNSAFE)('a work row shows %s as text', async (href) => {
    const r = router()
    const w = mount(WorkLink, { props: { to: null, href }, slots: { default: 'Issue' }, global: { plugins: [r] } })
    expect(w.find('a').exists()).toBe(false)
    expect(w.text()).toBe('Issue')
  })

  it.each(UNSAFE)('a repository shows %s as text', async (html_url) => {
    const repo = { id: 'r1', full_name: 'acme/api', default_branch: 'main', html_url, latest_run: null } as unknown as ProjectRepo
    const w = mount(RepoSection, {
      props: { repo, projectId: 'p1', projectRole: 'read', configured: false, canWrite: false },
      global: { plugins: [router()] },
    })
    expect(w.find('h2 a').exists()).toBe(false)
    expect(w.find('h2').text()).toContain('acme/api')
  })
})

describe('an issue row the caller can work on', () => {
  it('opens the issue sheet in the app, with the issue as the row knows it', async () => {
    const { openedIssue } = await import('@/features/issues/openIssue')
    const { sheetRequest } = await import('@/features/work/work')
    const item = {
      kind: 'issue',
      number: 218,
      title: 'Checkout fails',
      state: 'open',
      html_url: 'https://git.example.test/acme/shop/issues/218',
      repo_full_name: 'acme/shop',
      project_id: 'p1',
      project_repo_id: 'r1',
      type: 'bug',
      priority: 'urgent',
      due_date: '2026-01-02',
      ci: 'none',
      updated_at: '2026-01-01T00:00:00Z',
    } as const
    const r = createRouter({
      history: createMemoryHistory(),
      routes: [{ path: '/:all(.*)*', name: '/[...all]', component: { render: () => null } }],
    })
    const w = mount(WorkLink, {
      props: { to: null, href: item.html_url, sheet: sheetRequest(item, 'dev') },
      slots: { default: 'Issue' },
      global: { plugins: [r] },
    })
    expect(w.find('a').exists()).toBe(false)
    await w.find('button').trigger('click')
    expect(openedIssue.value).toMatchObject({ repoId: 'r1', projectId: 'p1', myRole: 'dev' })
    expect(openedIssue.value?.issue).toMatchObject({
      number: 218,
      title: 'Checkout fails',
      project_repo_id: 'r1',
      my_role: 'dev',
      assignees: [],
      labels: [],
    })
  })
})
