import { mount } from '@vue/test-utils'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, nextTick } from 'vue'
import type { Sprint } from '@quillbank/contract'
import { clearAll } from '@/shared/composables/useKeyedQuery'
import { useSprintOptions } from '@/features/sprints/composables/useSprintOptions'

const calls = vi.hoisted(() => ({ list: vi.fn() }))
vi.mock('@/api', async (real) => ({ ...(await real<object>()), api: { sprints: { list: calls.list } } }))
const auth = vi.hoisted(() => ({ can: vi.fn(() => true) }))
vi.mock('@/features/session', () => ({ useAuthStore: () => auth }))

const sprint = (id: string, state: Sprint['state'], start: string): Sprint => ({
  id,
  name: id,
  goal: '',
  state,
  start_date: start,
  end_date: start,
  scope: 'project',
  scope_id: 'p',
  progress: null,
})

const flush = async () => {
  for (let i = 0; i < 8; i++) await Promise.resolve()
  await nextTick()
}

function setup(projectId: string | null, clientId: string | null) {
  let options!: ReturnType<typeof useSprintOptions>
  mount(
    defineComponent({
      setup() {
        options = useSprintOptions(
          () => projectId,
          () => clientId,
        )
        return () => null
      },
    }),
  )
  return options
}

beforeEach(() => {
  clearAll()
  calls.list.mockReset()
  auth.can.mockReturnValue(true)
})

describe('sprint options', () => {
  it('joins the project’s and the client’s sprints once each, active first, ignoring a side that fails', async () => {
    calls.list.mockImplementation(async (scope: string) =>
      scope === 'project'
        ? {
            data: [
              sprint('old', 'closed', '2026-10-01'),
              sprint('next', 'planned', '2027-02-01'),
              sprint('now', 'active', '2027-01-01'),
            ],
          }
        : { data: [sprint('now', 'active', '2027-01-01'), sprint('later', 'planned', '2027-03-01')] },
    )
    const o = setup('p', 'c')
    expect(o.loaded.value).toBe(false)
    await flush()
    expect(o.loaded.value).toBe(true)
    expect(o.active.value?.id).toBe('now')
    expect(o.selectable.value.map((s) => s.id)).toEqual(['now', 'later', 'next', 'old'])

    clearAll()
    calls.list.mockImplementation(async (scope: string) => {
      if (scope === 'client') throw new Error('down')
      return { data: [sprint('next', 'planned', '2027-02-01')] }
    })
    const partial = setup('p2', 'c2')
    await flush()
    expect(partial.list.value.map((s) => s.id)).toEqual(['next'])
    expect(partial.active.value).toBeNull()
  })

  it('asks nothing for callers who cannot read projects', async () => {
    auth.can.mockReturnValue(false)
    const o = setup('p', null)
    await flush()
    expect(calls.list).not.toHaveBeenCalled()
    expect([o.loaded.value, o.list.value]).toEqual([true, []])
  })
})
