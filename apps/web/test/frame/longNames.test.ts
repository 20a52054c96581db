import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it } from 'vitest'
import { createMemoryHistory, createRouter } from 'vue-router'
import CompanySwitcher from '@/features/frame/components/CompanySwitcher.vue'
import { useCompanyStore } from '@/features/session/company'
import { useSessionStore } from '@/features/session/session'

const LONG = 'Harbor '.repeat(29).trim() + ' Labs'

beforeEach(() => setActivePinia(createPinia()))

describe('long user-chosen names', () => {
  it('truncate inside the company menu, keep the check mark and show the full name as a tooltip', async () => {
    useSessionStore().user = { id: 'u1', permissions: [], roles: [] } as never
    const company = useCompanyStore()
    company.companies = [
      { id: 'c1', name: LONG },
      { id: 'c2', name: 'Brightforge' },
    ] as never
    company.activeId = 'c1'
    const router = createRouter({ history: createMemoryHistory(), routes: [{ path: '/', component: { template: '<div />' } }] })
    const w = mount(CompanySwitcher, { global: { plugins: [router] }, attachTo: document.body })
    expect(w.get('button[aria-label="Switch company"] span.truncate').attributes('title')).toBe(LONG)

    await w.get('button[aria-label="Switch company"]').trigger('keydown', { key: 'Enter' })
    await flushPromises()
    const menu = document.querySelector('[role="menu"]')!
    expect(menu.className).toMatch(/max-w-\[min\(20rem,calc\(100vw-1rem\)\)\]/)
    const item = [...menu.querySelectorAll('[role="menuitem"]')].find((i) => i.textContent?.includes('Harbor'))!
    expect(item.querySelector('span.truncate')!.getAttribute('title')).toBe(LONG)
    expect(item.querySelector('[aria-label="Current company"]')!.getAttribute('class')).toContain('shrink-0')
    w.unmount()
  })
})
