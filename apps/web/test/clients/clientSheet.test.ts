import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { ApiError, api as realApi } from '@/api'
import { clearAll } from '@/shared/composables/useKeyedQuery'
import ClientSheet from '@/features/clients/components/ClientSheet.vue'

const toast = vi.hoisted(() => ({ error: vi.fn(), success: vi.fn() }))
vi.mock('vue-sonner', () => ({ toast }))
const api = vi.hoisted(() => ({ createClient: vi.fn(), updateClient: vi.fn(), listUsersDirectory: vi.fn() }))

const $ = <T extends Element = HTMLInputElement>(sel: string) => document.body.querySelector<T>(sel)!
async function type(sel: string, value: string) {
  const el = $<HTMLInputElement>(sel)
  el.value = value
  el.dispatchEvent(new Event(el.tagName === 'SELECT' ? 'change' : 'input'))
  await flushPromises()
}
async function submit() {
  $<HTMLFormElement>('[data-client-sheet] form').dispatchEvent(new Event('submit'))
  await flushPromises()
}

const edited = {
  id: 'c1',
  name: 'Acme',
  legal_name: 'Acme SL',
  tax_id: '',
  email: '',
  phone: '',
  notes: '',
  status: 'active' as const,
  account_owner: { id: 'gone', full_name: 'Former Owner', avatar_url: '' },
}

beforeEach(() => {
  Object.assign(realApi.clients, api)
  setActivePinia(createPinia())
  clearAll()
  vi.clearAllMocks()
  document.body.innerHTML = ''
  api.listUsersDirectory.mockResolvedValue({ data: [{ id: 'u1', full_name: 'Ann Lee' }] })
})

describe('client sheet', () => {
  it('needs a name, then posts every field trimmed with no owner as null', async () => {
    api.createClient.mockResolvedValue({ data: { id: 'new' } })
    const w = mount(ClientSheet, { props: { open: false, defaultStatus: 'prospect' }, attachTo: document.body })
    await w.setProps({ open: true })
    await flushPromises()
    expect(document.body.textContent).toContain('New prospect')
    await submit()
    expect(document.body.textContent).toContain('Name is required.')
    expect(api.createClient).not.toHaveBeenCalled()
    await type('#client-name', '  Harbour  ')
    await type('#client-email', ' a@b.test ')
    await submit()
    expect(api.createClient).toHaveBeenCalledWith({
      name: 'Harbour',
      legal_name: '',
      tax_id: '',
      email: 'a@b.test',
      phone: '',
      notes: '',
      status: 'prospect',
      account_owner_id: null,
    })
    expect(toast.success).toHaveBeenCalledWith('Client added')
    expect(w.emitted('saved')).toEqual([['new']])
    w.unmount()
  })

  it('keeps an owner missing from the directory choosable, and shows a field error under its field', async () => {
    api.updateClient.mockRejectedValue(new ApiError('x', { statusCode: 400, data: { error: 'email: not an address' } }))
    const w = mount(ClientSheet, { props: { open: false, client: edited }, attachTo: document.body })
    await w.setProps({ open: true })
    await flushPromises()
    expect([...$<HTMLSelectElement>('#client-owner').options].map((o) => o.text)).toEqual(['None', 'Ann Lee', 'Former Owner'])
    expect($<HTMLSelectElement>('#client-owner').value).toBe('gone')
    await submit()
    expect(api.updateClient).toHaveBeenCalledWith('c1', expect.objectContaining({ name: 'Acme', account_owner_id: 'gone' }))
    expect($('#client-email-error').textContent).toBe('not an address')
    expect(w.emitted('saved')).toBeUndefined()
    w.unmount()
  })
})
