// The three fields of a password change, its live rules and its guarded submit; each page brings its own texts.
import { computed, ref, type Ref } from 'vue'
import { useAuthStore } from '../auth'
import { usePasswordValidation } from './usePasswordValidation'

export interface PasswordChangeOptions {
  /** The first failing check as the page words it, or null. */
  check: (current: string, next: string, confirm: string) => string | null
  /** Where a failed check's text shows. */
  error: Ref<string>
  /** Clears what the last attempt showed; by default the form error alone. */
  clearErrors?: () => void
  /** Shows a failure of the server's change. */
  onError: (e: unknown) => void
  onSuccess: () => void | Promise<void>
}

export function usePasswordChangeForm(options: PasswordChangeOptions) {
  const auth = useAuthStore()
  const current = ref('')
  const next = ref('')
  const confirm = ref('')
  const working = ref(false)
  const { rules } = usePasswordValidation(next)
  const mismatch = computed(() => confirm.value !== '' && confirm.value !== next.value)
  const clearErrors = options.clearErrors ?? (() => (options.error.value = ''))

  function reset() {
    current.value = ''
    next.value = ''
    confirm.value = ''
  }

  async function submit() {
    if (working.value) return
    clearErrors()
    const problem = options.check(current.value, next.value, confirm.value)
    if (problem) {
      options.error.value = problem
      return
    }
    working.value = true
    try {
      await auth.changeUserPassword({
        current_password: current.value,
        new_password: next.value,
        confirm_password: confirm.value,
      })
      await options.onSuccess()
    } catch (e) {
      options.onError(e)
    } finally {
      working.value = false
    }
  }

  return { current, next, confirm, working, rules, mismatch, reset, submit }
}
