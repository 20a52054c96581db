import { hasOnlyAllowedChars, isValidPassword } from './composables/usePasswordValidation'

/** The first failing check of the temporary-password change, or null. */
export function changePasswordCheck(current: string, next: string, confirm: string): string | null {
  if (current === '') return 'Enter your temporary password.'
  if (!isValidPassword(next)) return 'The new password does not meet all requirements.'
  if (!hasOnlyAllowedChars(next)) return 'The new password contains an unsupported character.'
  if (confirm !== next) return 'The new passwords do not match.'
  return null
}
