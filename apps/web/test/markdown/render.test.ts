import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick, ref } from 'vue'
import { api } from '@/api'
import { forgetRendered, renderBatches, useRenderedMarkdown } from '@/features/markdown/render'

const flush = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve()
  await nextTick()
}

beforeEach(() => forgetRendered())
afterEach(() => vi.restoreAllMocks())

function fakeRenderer() {
  return vi
    .spyOn(api.markdown, 'renderMarkdown')
    .mockImplementation(async (_repo, texts) => ({ data: { html: texts.map((t) => `<p>${t}</p>`) } }))
}

describe('render query', () => {
  it('sends distinct, non-blank texts of at most 64 KiB in batches of 50', () => {
    const texts = Array.from({ length: 120 }, (_, i) => `t${i}`)
    const big = 'é'.repeat(32_769) // 65,538 bytes in UTF-8, 32,769 characters
    const batches = renderBatches('r1', [...texts, 't1', '', '   ', big, 'x'.repeat(65_536)])
    expect(batches.map((b) => b.length)).toEqual([50, 50, 21])
    expect(batches.flat()).not.toContain(big)
    expect(batches.flat()).toContain('x'.repeat(65_536))
  })

  it('renders once per repo and text, shared by every view, and re-runs when the texts change', async () => {
    const spy = fakeRenderer()
    const texts = ref(['a', 'b'])
    const one = useRenderedMarkdown('r1', texts)
    const two = useRenderedMarkdown('r1', () => ['a'])
    await flush()
    expect(one.html('a')).toBe('<p>a</p>')
    expect(two.html('a')).toBe('<p>a</p>')
    texts.value = ['a', 'b', 'c']
    await flush()
    expect(spy.mock.calls.map((c) => c[1])).toEqual([['a', 'b'], ['c']])
    expect(useRenderedMarkdown('r2', ['a']).html('a')).toBeUndefined()
    expect(one.pending.value).toBe(false)
  })

  it('a 70 KB comment is never sent and stays plain text', async () => {
    const spy = fakeRenderer()
    const long = 'x'.repeat(70_000)
    const q = useRenderedMarkdown('r1', [long])
    await flush()
    expect(spy).not.toHaveBeenCalled()
    expect(q.html(long)).toBeUndefined()
  })

  it('ignores a failed batch and stops an older run after its current batch', async () => {
    let release!: () => void
    const spy = vi.spyOn(api.markdown, 'renderMarkdown').mockImplementationOnce(async () => {
      await new Promise<void>((r) => (release = r))
      throw new Error('down')
    })
    spy.mockImplementation(async (_r, t) => ({ data: { html: t.map((x) => `<i>${x}</i>`) } }))
    const texts = ref(Array.from({ length: 60 }, (_, i) => `t${i}`))
    const q = useRenderedMarkdown('r1', texts)
    await flush()
    expect(q.pending.value).toBe(true)
    texts.value = ['new']
    await flush()
    release()
    await flush()
    // The old run's second batch (t50..t59) was never sent.
    expect(spy.mock.calls.map((c) => c[1].length)).toEqual([50, 1])
    expect(q.html('new')).toBe('<i>new</i>')
    expect(q.html('t0')).toBeUndefined()
    expect(q.pending.value).toBe(false)
  })
})
