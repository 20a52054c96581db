import { flushPromises, mount } from '@vue/test-utils'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import AboutUpdates from '@/features/settings/components/AboutUpdates.vue'
import { createAppUpdate } from '@/features/settings/composables/useAppUpdate'
import type { LiveUICheck } from '@/platform'
import type { DesktopUpdater, UpdateInfo } from '@/platform/updater'

const shell = vi.hoisted(() => ({ current: null as unknown }))
vi.mock('@/features/settings/composables/useAppUpdate', async (load) => {
  const real = await load<typeof import('@/features/settings/composables/useAppUpdate')>()
  return { ...real, useAppUpdate: () => shell.current }
})

// The check waits for the test to let it answer, so the busy state can be seen.
let release = () => {}

function withShell(
  answer: () => Promise<UpdateInfo>,
  liveUi: LiveUICheck | undefined = undefined,
  install = () => new Promise<never>(() => {}),
) {
  const check = () => new Promise<void>((resolve) => (release = resolve)).then(answer)
  const updater = {
    listen: () => () => {},
    version: async () => '0.19.0+4',
    pending: async () => ({ found: false, version: '', notes: '' }),
    check,
    install,
  } as unknown as DesktopUpdater
  shell.current = createAppUpdate(updater, async () => liveUi)
  return mount(AboutUpdates)
}

async function checked(w: ReturnType<typeof mount>) {
  const button = w.findAll('button').find((b) => b.text() === 'Check for updates')!
  await button.trigger('click')
  expect(button.text()).toBe('Checking…')
  expect(button.attributes('disabled')).toBeDefined()
  release()
  await flushPromises()
}

describe('About: checking for updates', () => {
  beforeEach(() => {
    shell.current = null
  })

  it('says so when nothing is newer', async () => {
    const w = withShell(async () => ({ found: false, version: '', notes: '' }))
    expect(w.text()).toContain('Quillbank checks for a new version on its own every few hours.')
    await checked(w)
    expect(w.text()).toContain('You are on the latest version.')
    expect(w.find('[data-update-release]').exists()).toBe(false)
  })

  it('shows the shell error text', async () => {
    const w = withShell(async () => Promise.reject(new Error('updates are turned off in this build')))
    await checked(w)
    expect(w.find('[data-check-error]').text()).toBe('updates are turned off in this build')
  })

  it('offers an application release with its notes, busy while installing', async () => {
    const w = withShell(async () => ({ found: true, version: '0.20.0', notes: 'Faster.\n- Boards\n- Sprints' }))
    await checked(w)
    const box = w.find('[data-update-release]')
    expect(box.text()).toContain('Version 0.20.0 is available')
    expect(box.findAll('li').map((li) => li.text())).toEqual(['Boards', 'Sprints'])
    await box
      .findAll('button')
      .find((b) => b.text() === 'Install and restart')!
      .trigger('click')
    await flushPromises()
    expect(box.text()).toContain('Updating…')
    expect(
      w
        .findAll('button')
        .find((b) => b.text().includes('Check for updates'))!
        .attributes('disabled'),
    ).toBeDefined()
  })

  it('shows the install error in the release box', async () => {
    const w = withShell(
      async () => ({ found: true, version: '0.20.0', notes: '' }),
      undefined,
      () => Promise.reject(new Error('bad signature')),
    )
    await checked(w)
    await w.find('[data-update-release] button').trigger('click')
    await flushPromises()
    expect(w.find('[data-update-release]').text()).toContain('bad signature')
    expect(w.find('[data-update-release]').text()).toContain('Install and restart')
  })

  it('offers a reload for a waiting web client with its releases', async () => {
    const w = withShell(async () => ({ found: false, version: '', notes: '' }), {
      version: '0.19.2',
      ready: true,
      notes: [
        { version: '0.19.2', notes: ['Quicker board'] },
        { version: '0.19.1', notes: ['Fixes'] },
      ],
    })
    await checked(w)
    const box = w.find('[data-update-ui]')
    expect(box.text()).toContain('Version 0.19.2 is ready')
    expect(box.findAll('h3').map((h) => h.text())).toEqual(['v0.19.2', 'v0.19.1'])
    expect(box.findAll('button').map((b) => b.text())).toEqual(['Reload'])
    expect(w.text()).not.toContain('You are on the latest version.')
  })
})
