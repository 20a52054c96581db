import { createHead } from '@unhead/vue/client'
import { flushPromises, mount } from '@vue/test-utils'
import { describe, expect, it, vi } from 'vitest'
import { createMemoryHistory, createRouter } from 'vue-router'
import { useApi } from '@/api'
import { ApiError } from '@/api/client'
import VerifyEmail from '@/pages/verify_email.vue'

async function open(path: string) {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/verify_email', component: VerifyEmail },
      { path: '/login', component: { template: '<div />' } },
    ],
  })
  await router.push(path)
  const wrapper = mount(VerifyEmail, { global: { plugins: [router, createHead()] } })
  await flushPromises()
  return wrapper
}

describe('email verification page', () => {
  it.each(['/verify_email', '/verify_email?id=7', '/verify_email?code=abc', '/verify_email?id=x&code=abc'])(
    'settles on the error state for an incomplete link: %s',
    async (path) => {
      const verify = vi.spyOn(useApi().auth, 'verifyEmail')
      const w = await open(path)
      expect(w.find('h1').text()).toBe('Verification failed')
      expect(w.text()).toContain('This link is invalid or has expired. Request a new verification email.')
      expect(verify).not.toHaveBeenCalled()
    },
  )

  it('shows the server’s text when the call fails', async () => {
    vi.spyOn(useApi().auth, 'verifyEmail').mockRejectedValue(
      new ApiError('This verification link has expired.', {
        statusCode: 410,
        data: { error: 'This verification link has expired.' },
      }),
    )
    const w = await open('/verify_email?id=7&code=abc')
    expect(w.find('h1').text()).toBe('Verification failed')
    expect(w.text()).toContain('This verification link has expired.')
  })

  it('shows success for a good link', async () => {
    vi.spyOn(useApi().auth, 'verifyEmail').mockResolvedValue({ success: true, message: 'Thanks.' } as never)
    const w = await open('/verify_email?id=7&code=abc')
    expect(w.find('h1').text()).toBe('Email verified')
  })
})
