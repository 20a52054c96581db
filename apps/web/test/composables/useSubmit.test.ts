import { describe, expect, it, vi } from 'vitest'
import { useSubmit } from '@/shared/composables/useSubmit'

describe('useSubmit', () => {
  it('runs one submit at a time, stops on a failed check and shows the failure text', async () => {
    const { working, error, run } = useSubmit({ failure: (e) => `failed: ${(e as Error).message}` })
    let finish!: () => void
    const action = vi.fn(() => new Promise<void>((r) => (finish = r)))

    expect(await run(action, () => 'Fill in every field.')).toBe(false)
    expect(error.value).toBe('Fill in every field.')
    expect(action).not.toHaveBeenCalled()

    const first = run(action)
    expect(working.value).toBe(true)
    expect(error.value).toBe('')
    expect(await run(action)).toBe(false)
    finish()
    expect(await first).toBe(true)
    expect(working.value).toBe(false)
    expect(action).toHaveBeenCalledTimes(1)

    expect(await run(() => Promise.reject(new Error('offline')))).toBe(false)
    expect(error.value).toBe('failed: offline')
    expect(working.value).toBe(false)
  })

  it('stays busy after a success that leaves the form, but not after a failure', async () => {
    const { working, run } = useSubmit({ keepBusy: true })
    await run(() => Promise.reject(new Error('no')))
    expect(working.value).toBe(false)
    await run(async () => {})
    expect(working.value).toBe(true)
  })
})
