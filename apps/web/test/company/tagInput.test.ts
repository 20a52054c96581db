import { mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import { defineComponent, h, ref } from 'vue'
import TagInput from '@/features/company/components/TagInput.vue'

function mountTags(start: string[]) {
  const tags = ref<readonly string[]>(start)
  const w = mount(
    defineComponent(
      () => () =>
        h(TagInput, { id: 'owners', modelValue: tags.value, 'onUpdate:modelValue': (v: readonly string[]) => (tags.value = v) }),
    ),
    { attachTo: document.body },
  )
  return { w, tags, input: w.find('input') }
}

describe('TagInput', () => {
  it('adds on Enter, on a typed comma and on leaving the field; Backspace in an empty field takes the last back', async () => {
    const { w, tags, input } = mountTags(['acme'])
    await input.setValue(' @greenleaf ')
    await input.trigger('keydown', { key: 'Enter' })
    expect(tags.value).toEqual(['acme', 'greenleaf'])
    expect((input.element as HTMLInputElement).value).toBe('')

    await input.setValue('ACME')
    await input.trigger('keydown', { key: ',' })
    expect(tags.value).toEqual(['acme', 'greenleaf'])

    await input.setValue('bright')
    await input.trigger('blur')
    expect(tags.value).toEqual(['acme', 'greenleaf', 'bright'])

    await input.setValue('')
    await input.trigger('keydown', { key: 'Backspace' })
    expect(tags.value).toEqual(['acme', 'greenleaf'])
    w.unmount()
  })

  it('takes a pasted list apart at its commas and keeps what follows the last one typing', async () => {
    const { w, tags, input } = mountTags([])
    await input.setValue('a, b,c')
    expect(tags.value).toEqual(['a', 'b'])
    expect((input.element as HTMLInputElement).value).toBe('c')
    w.unmount()
  })

  it('removes a tag with its labelled button', async () => {
    const { w, tags } = mountTags(['acme', 'greenleaf'])
    await w.find('button[aria-label="Remove acme"]').trigger('click')
    expect(tags.value).toEqual(['greenleaf'])
    w.unmount()
  })
})
