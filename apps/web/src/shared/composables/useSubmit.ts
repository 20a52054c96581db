// One submit at a time: the busy flag, the form's error line, the check before sending and the failure text.
import { ref, type Ref } from 'vue'
import { errorMessage } from '@/api/client'

export interface SubmitOptions {
  /** The form's error line; a new one when the form has none yet. */
  error?: Ref<string>
  /** The text for a failure; the server's message by default. */
  failure?: (e: unknown) => string
  /**
   * Stay busy after a success: for actions that leave the form behind (a reload, a closing sheet), so it cannot
   * be sent twice while that happens.
   */
  keepBusy?: boolean
}

export function useSubmit(options: SubmitOptions = {}) {
  const working = ref(false)
  const error = options.error ?? ref('')
  const failure = options.failure ?? errorMessage

  /**
   * Runs `action` unless a run is under way: clears the error, stops with `check`'s problem when it names one,
   * and shows the failure text when the action fails. Answers whether the action ran and succeeded.
   */
  async function run(action: () => Promise<unknown>, check?: () => string | null | undefined | false): Promise<boolean> {
    if (working.value) return false
    error.value = ''
    const problem = check?.()
    if (problem) {
      error.value = problem
      return false
    }
    working.value = true
    let ok = false
    try {
      await action()
      ok = true
    } catch (e) {
      error.value = failure(e)
    } finally {
      if (!ok || !options.keepBusy) working.value = false
    }
    return ok
  }

  return { working, error, run }
}
