import { createHead } from '@unhead/vue/client'
import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createMemoryHistory, createRouter } from 'vue-router'
import { useApi } from '@/api'
import { ApiError } from '@/api/client'
import SetPasswordForm from '@/features/session/components/SetPasswordForm.vue'
import ChangePassword from '@/pages/change-password.vue'
import Setup from '@/pages/setup.vue'

// A server text that names a field shows under that field, without the key.
const refused = (text: string) => new ApiError(text, { statusCode: 422, data: { error: text, code: 'validation_failed' } })
const STRONG = 'Str0ng!Passw0rd'

function router(path: string) {
  const r = createRouter({
    history: createMemoryHistory(),
    routes: [path, '/login', '/'].map((p) => ({ path: p, component: { template: '<div />' } })),
  })
  return r
}

async function mountAt(component: object, path: string, props: Record<string, unknown> = {}) {
  const r = router(path.split(/[?#]/)[0])
  await r.push(path)
  const w = mount(component, { props, global: { plugins: [r, createHead()] } })
  await flushPromises()
  return w
}

beforeEach(() => setActivePinia(createPinia()))

describe('field errors from the server', () => {
  it('set-up: under the organization name', async () => {
    vi.spyOn(useApi().instance, 'completeSetup').mockRejectedValue(refused('company_name: at most 200 characters'))
    const w = await mountAt(Setup, '/setup')
    for (const id of ['setup-token', 'setup-company', 'setup-name', 'setup-username', 'setup-email', 'setup-password'])
      await w.get(`#${id}`).setValue('x')
    await w.get('form').trigger('submit')
    await flushPromises()
    expect(w.get('#setup-company-error').text()).toBe('at most 200 characters')
    expect(w.get('#setup-company').attributes('aria-describedby')).toBe('setup-company-error')
    expect(w.text()).not.toContain('company_name')
  })

  it('temporary password: under the temporary password', async () => {
    vi.spyOn(useApi().users, 'changePassword').mockRejectedValue(refused('current_password: is not correct'))
    const w = await mountAt(ChangePassword, '/change-password')
    await w.get('#change-current').setValue('temp')
    await w.get('#change-new').setValue(STRONG)
    await w.get('#change-confirm').setValue(STRONG)
    await w.get('form').trigger('submit')
    await flushPromises()
    expect(w.get('#change-current-error').text()).toBe('is not correct')
    expect(w.text()).not.toContain('current_password')
  })

  it('invite: under the username', async () => {
    vi.spyOn(useApi().invites, 'lookup').mockResolvedValue({
      data: { email: 'n@x', full_name: 'Noah', username: 'noah', company_name: 'B', existing_user: false },
    })
    vi.spyOn(useApi().invites, 'accept').mockRejectedValue(refused('username: at most 40 characters'))
    const w = await mountAt(SetPasswordForm, '/invite#t', { kind: 'invite' })
    await w.get('#set-password').setValue(STRONG)
    await w.get('#set-confirm').setValue(STRONG)
    await w.get('form').trigger('submit')
    await flushPromises()
    expect(w.get('#set-username-error').text()).toBe('at most 40 characters')
    expect(w.text()).not.toContain('username:')
  })
})
