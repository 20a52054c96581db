// The rules a new password must meet, checked live while it is typed.
import { computed, toValue, type MaybeRefOrGetter } from 'vue'

/** The special characters a password may contain. */
export const PASSWORD_SPECIALS = `!@#$%^&*()_+-=[]{};':"\\|,.<>/?`

export interface PasswordRule {
  key: 'length' | 'upper' | 'digit' | 'special'
  label: string
  met: boolean
}

const SPECIALS = new Set(PASSWORD_SPECIALS)
const isSpecial = (c: string) => SPECIALS.has(c)
const isAsciiLetterOrDigit = (c: string) => /^[A-Za-z0-9]$/.test(c)

/** The rules in the order they are shown. */
export function passwordRules(password: string): PasswordRule[] {
  const chars = Array.from(password)
  return [
    { key: 'length', label: '6-100 characters', met: chars.length >= 6 && chars.length <= 100 },
    { key: 'upper', label: 'One uppercase letter', met: /[A-Z]/.test(password) },
    { key: 'digit', label: 'One number', met: /[0-9]/.test(password) },
    { key: 'special', label: 'One special character (!@#$%^&* etc.)', met: chars.some(isSpecial) },
  ]
}

export function isValidPassword(password: string): boolean {
  return passwordRules(password).every((r) => r.met)
}

/** Every character is an ASCII letter, a digit or one of the specials; an empty password passes. */
export function hasOnlyAllowedChars(password: string): boolean {
  return Array.from(password).every((c) => isAsciiLetterOrDigit(c) || isSpecial(c))
}

/** Password fields drop white space as it is typed or pasted. */
export function stripWhitespace(value: string): string {
  return value.replace(/\s+/gu, '')
}

export function usePasswordValidation(password: MaybeRefOrGetter<string>) {
  const rules = computed(() => passwordRules(toValue(password)))
  const isValid = computed(() => rules.value.every((r) => r.met))
  const onlyAllowed = computed(() => hasOnlyAllowedChars(toValue(password)))
  return { rules, isValid, hasOnlyAllowedChars: onlyAllowed }
}
