import { mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import { defineComponent, h, ref } from 'vue'
import PasswordInput from '@/features/session/components/PasswordInput.vue'
import {
  hasOnlyAllowedChars,
  isValidPassword,
  passwordRules,
  stripWhitespace,
} from '@/features/session/composables/usePasswordValidation'

const met = (pw: string) =>
  passwordRules(pw)
    .map((r) => (r.met ? 1 : 0))
    .join('')

describe('password rules', () => {
  it('lists the four rules in order with their labels', () => {
    expect(passwordRules('').map((r) => r.label)).toEqual([
      '6-100 characters',
      'One uppercase letter',
      'One number',
      'One special character (!@#$%^&* etc.)',
    ])
  })

  it.each([
    ['', '0000', false],
    ['Ab1!x', '0111', false],
    ['Abcde1!', '1111', true],
    ['abcdef1!', '1011', false],
    ['ABCDEF!!', '1101', false],
    ['Abcdef12', '1110', false],
    ['A1' + 'x'.repeat(97) + '!', '1111', true],
    ['A1' + 'x'.repeat(98) + '!', '0111', false],
    ['Émile1!x', '1011', false],
  ])('%j meets %s', (pw, expected, valid) => {
    expect(met(pw)).toBe(expected)
    expect(isValidPassword(pw)).toBe(valid)
  })

  it('counts every listed special character', () => {
    for (const c of `!@#$%^&*()_+-=[]{};':"\\|,.<>/?`) expect(passwordRules(`Abcde1${c}`)[3].met, c).toBe(true)
    for (const c of ['~', '`', '€', '§']) expect(passwordRules(`Abcde1${c}`)[3].met, c).toBe(false)
  })

  it.each([
    ['', true],
    ['Abc123!?', true],
    ['Abc 123', false],
    ['Abc~123', false],
    ['Émile1!', false],
    ['pass😀1A!', false],
  ])('allowed characters only: %j → %s', (pw, ok) => {
    expect(hasOnlyAllowedChars(pw)).toBe(ok)
  })

  it('removes every kind of white space', () => {
    expect(stripWhitespace(' a b\tc\nd\u00a0e ')).toBe('abcde')
  })
})

describe('PasswordInput', () => {
  it('keeps a pasted password without its spaces and the caret after the pasted text', async () => {
    const value = ref('')
    const wrapper = mount(
      defineComponent({
        setup: () => () =>
          h(PasswordInput, { id: 'pw', modelValue: value.value, 'onUpdate:modelValue': (v: string) => (value.value = v) }),
      }),
      { attachTo: document.body },
    )
    const input = wrapper.get('input').element as HTMLInputElement
    input.value = ' Secret 1! '
    input.setSelectionRange(11, 11)
    await wrapper.get('input').trigger('input')
    expect(value.value).toBe('Secret1!')
    expect(input.value).toBe('Secret1!')
    expect(input.selectionStart).toBe(8)
    wrapper.unmount()
  })

  it('shows and hides what was typed', async () => {
    const wrapper = mount(PasswordInput, { props: { id: 'pw', modelValue: 'x' } })
    expect(wrapper.get('input').attributes('type')).toBe('password')
    await wrapper.get('button[aria-label="Show password"]').trigger('click')
    expect(wrapper.get('input').attributes('type')).toBe('text')
    expect(wrapper.get('button').attributes('aria-label')).toBe('Hide password')
  })
})
