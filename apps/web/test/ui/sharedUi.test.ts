import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import { defineComponent, h, nextTick, ref } from 'vue'
import UiDialogShell from '@/shared/ui/UiDialogShell.vue'
import UiField from '@/shared/ui/UiField.vue'

afterEach(() => {
  document.body.innerHTML = ''
})
const q = (sel: string) => document.body.querySelector(sel) as HTMLElement | null

describe('UiField', () => {
  const field = (props: Record<string, unknown>) =>
    mount(UiField, {
      props: { label: 'Name', for: 'f-name', ...props },
      slots: { default: (bind: Record<string, unknown>) => h('input', bind) },
    })

  it.each([
    ['plain', {}, { 'aria-invalid': undefined, 'aria-describedby': undefined }],
    ['with a hint', { hint: 'At most 20.' }, { 'aria-invalid': undefined, 'aria-describedby': 'f-name-hint' }],
    [
      'with an error, over the hint',
      { hint: 'At most 20.', error: 'Too long.' },
      { 'aria-invalid': 'true', 'aria-describedby': 'f-name-error' },
    ],
  ])('ties its control to the label and the message shown (%s)', (_n, props, want) => {
    const w = field(props)
    const input = w.get('input')
    expect(input.attributes('id')).toBe('f-name')
    expect(w.get('label').attributes('for')).toBe('f-name')
    expect({
      'aria-invalid': input.attributes('aria-invalid'),
      'aria-describedby': input.attributes('aria-describedby'),
    }).toEqual(want)
    const described = input.attributes('aria-describedby')
    if (described) expect(w.find(`#${described}`).exists()).toBe(true)
  })
})

describe('UiDialogShell', () => {
  it.each([
    ['side sheet', { variant: 'side-sheet' }, true],
    ['side sheet without close', { variant: 'side-sheet', closable: false }, false],
    ['dialog', {}, false],
    ['dialog with close', { closable: true }, true],
  ] as [string, { variant?: 'dialog' | 'side-sheet'; closable?: boolean }, boolean][])(
    'draws the header and its close button: %s',
    async (_n, props, closeButton) => {
      const open = ref(true)
      const w = mount(
        defineComponent({
          setup: () => () =>
            h(
              UiDialogShell,
              { ...props, open: open.value, 'onUpdate:open': (v: boolean) => (open.value = v), title: 'Edit contact' },
              { description: () => 'A person at the client.', default: () => h('p', 'body') },
            ),
        }),
        { attachTo: document.body },
      )
      await flushPromises()
      const dialog = q('[role="dialog"]')!
      expect(dialog.querySelector('h2')?.textContent).toBe('Edit contact')
      const describedBy = dialog.getAttribute('aria-describedby')!
      expect(document.getElementById(describedBy)?.textContent).toBe('A person at the client.')
      const close = dialog.querySelector<HTMLButtonElement>('button[aria-label="Close"]')
      expect(!!close).toBe(closeButton)
      close?.click()
      await nextTick()
      if (closeButton) expect(open.value).toBe(false)
      w.unmount()
    },
  )
})
