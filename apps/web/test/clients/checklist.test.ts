import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { clearAll } from '@/shared/composables/useKeyedQuery'
import OnboardingChecklist from '@/features/clients/components/OnboardingChecklist.vue'

const toast = vi.hoisted(() => ({ error: vi.fn(), success: vi.fn() }))
vi.mock('vue-sonner', () => ({ toast }))
const api = vi.hoisted(() => ({
  listOnboardingTasks: vi.fn(),
  updateOnboardingTask: vi.fn(),
  createOnboardingTask: vi.fn(),
  deleteOnboardingTask: vi.fn(),
  addDefaultOnboardingTasks: vi.fn(),
}))
import { api as realApi } from '@/api'

const task = (id: string, done = false) => ({ id, title: `Task ${id}`, done, done_by_name: done ? 'Ann' : '' })

function deferred<T>() {
  let resolve!: (v: T) => void
  let reject!: (e: unknown) => void
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)))
  return { promise, resolve, reject }
}

async function mountList(tasks = [task('a'), task('b', true)]) {
  api.listOnboardingTasks.mockResolvedValue({ data: tasks })
  const w = mount(OnboardingChecklist, { props: { clientId: 'c1', editable: true }, attachTo: document.body })
  await flushPromises()
  return w
}

beforeEach(() => {
  Object.assign(realApi.clients, api)
  setActivePinia(createPinia())
  clearAll()
  vi.clearAllMocks()
})

describe('onboarding checklist', () => {
  it('ticks at once and sends one request for two quick ticks', async () => {
    const reply = deferred<{ data: ReturnType<typeof task> }>()
    api.updateOnboardingTask.mockReturnValue(reply.promise)
    const w = await mountList()
    expect(w.text()).toContain('1 of 2 done')
    const box = w.get<HTMLInputElement>('input[aria-label="Mark Task a as done"]')
    await box.setValue(true)
    await box.trigger('change')
    expect(w.text()).toContain('2 of 2 done')
    expect(box.element.disabled).toBe(true)
    expect(api.updateOnboardingTask).toHaveBeenCalledTimes(1)
    expect(api.updateOnboardingTask).toHaveBeenCalledWith('a', { done: true })
    reply.resolve({ data: { ...task('a', true), done_by_name: 'Ben' } })
    await flushPromises()
    expect(w.text()).toContain('Ben')
    expect(box.element.disabled).toBe(false)
    w.unmount()
  })

  it('reverts the row and says so when the tick fails', async () => {
    api.updateOnboardingTask.mockRejectedValue(new Error('Nope'))
    const w = await mountList()
    await w.get('input[aria-label="Mark Task b as not done"]').trigger('change')
    await flushPromises()
    expect(w.text()).toContain('1 of 2 done')
    expect(w.get<HTMLInputElement>('input[aria-label="Mark Task b as not done"]').element.checked).toBe(true)
    expect(toast.error).toHaveBeenCalledWith('Could not update the item', { description: 'Nope' })
    w.unmount()
  })

  it('renames on Enter only when the trimmed title changed, and cancels on Escape', async () => {
    api.updateOnboardingTask.mockResolvedValue({ data: { ...task('a'), title: 'Signed contract' } })
    const w = await mountList()
    await w.get('button[title="Click to rename"]').trigger('click')
    const input = w.get('input[aria-label="Item title"]')
    await input.setValue('  Task a ')
    await input.trigger('keydown', { key: 'Enter' })
    expect(api.updateOnboardingTask).not.toHaveBeenCalled()
    await w.get('button[title="Click to rename"]').trigger('click')
    await w.get('input[aria-label="Item title"]').setValue('x')
    await w.get('input[aria-label="Item title"]').trigger('keydown', { key: 'Escape' })
    expect(w.find('input[aria-label="Item title"]').exists()).toBe(false)
    await w.get('button[title="Click to rename"]').trigger('click')
    await w.get('input[aria-label="Item title"]').setValue(' Signed contract ')
    await w.get('input[aria-label="Item title"]').trigger('keydown', { key: 'Enter' })
    expect(api.updateOnboardingTask).toHaveBeenCalledWith('a', { title: 'Signed contract' })
    w.unmount()
  })

  it('offers the standard items when empty', async () => {
    api.addDefaultOnboardingTasks.mockResolvedValue({ data: null })
    const w = await mountList([])
    expect(w.text()).toContain('No checklist items yet')
    api.listOnboardingTasks.mockResolvedValue({ data: [task('z')] })
    await w
      .findAll('button')
      .find((b) => b.text() === 'Add standard items')!
      .trigger('click')
    await flushPromises()
    expect(api.addDefaultOnboardingTasks).toHaveBeenCalledWith('c1')
    expect(w.text()).toContain('Task z')
    w.unmount()
  })
})
