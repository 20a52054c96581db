import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import type { User } from '@quillbank/contract'
import ProfileDetails from '@/features/settings/components/ProfileDetails.vue'
import { useAuthStore } from '@/features/session/auth'

const toast = vi.hoisted(() => ({ success: vi.fn(), info: vi.fn() }))
vi.mock('vue-sonner', () => ({ toast }))

const user = {
  id: 'u1',
  username: 'dmitri',
  full_name: 'Dmitri Novak',
  email: 'dmitri@example.com',
  roles: [],
} as unknown as User

describe('profile details form', () => {
  beforeEach(() => {
    setActivePinia(createPinia())
    toast.success.mockReset()
    toast.info.mockReset()
  })

  async function save(reply: { data: User; message?: string } | Error, edit: Record<string, string>) {
    const auth = useAuthStore()
    const update = vi.fn(async () => {
      if (reply instanceof Error) throw reply
      return reply
    })
    auth.updateProfile = update as unknown as typeof auth.updateProfile
    const w = mount(ProfileDetails, { props: { user } })
    for (const [id, value] of Object.entries(edit)) await w.find(`#profile-${id}`).setValue(value)
    await w.find('form').trigger('submit')
    await flushPromises()
    return { w, update }
  }

  it('sends trimmed values and asks for confirmation of a new address for 8 seconds', async () => {
    const note = 'We sent a link to new@example.com. Open it to confirm your new email address.'
    const { update } = await save({ data: user, message: note }, { email: ' new@example.com ', full_name: ' Dmitri N ' })
    expect(update).toHaveBeenCalledWith({ username: 'dmitri', full_name: 'Dmitri N', email: 'new@example.com' })
    expect(toast.info).toHaveBeenCalledWith('Confirm your new email', { description: note, duration: 8000 })
    expect(toast.success).not.toHaveBeenCalled()
  })

  it('says "Profile updated" without a confirmation note', async () => {
    await save({ data: user, message: 'Saved.' }, { full_name: 'Dmitri' })
    expect(toast.success).toHaveBeenCalledWith('Profile updated')
  })

  it('stops at the first failing check without calling the server', async () => {
    const { w, update } = await save({ data: user }, { username: '', full_name: '' })
    expect(update).not.toHaveBeenCalled()
    expect(w.find('[role=alert]').text()).toBe('Username is required.')
  })

  it('puts a server refusal under the field it names, and anything else above the form', async () => {
    const taken = Object.assign(new Error('HTTP 409'), { data: { error: 'username: This username is taken.' } })
    const named = await save(taken, { username: 'olivia' })
    expect(named.w.find('#profile-username-error').text()).toBe('This username is taken.')
    expect(named.w.find('[role=alert]').exists()).toBe(false)

    const other = await save(Object.assign(new Error(''), { data: {} }), { full_name: 'X' })
    expect(other.w.find('[role=alert]').text()).toBe('Something went wrong. Please try again.')
  })
})
