// Where a profile form's failure shows: under the field the text names, else above the form.
import { reactive, ref } from 'vue'
import { matchFieldError } from '@/shared/composables/useFormErrors'
import { profileError } from './profile'

export function useProfileErrors<F extends string>(fields: readonly F[]) {
  const fieldErrors = reactive({}) as Partial<Record<F, string>>
  const formError = ref('')

  function clear() {
    formError.value = ''
    for (const f of fields) delete fieldErrors[f]
  }

  function fail(e: unknown) {
    clear()
    const text = profileError(e)
    const hit = matchFieldError(text, fields)
    if (hit) fieldErrors[hit.field as F] = hit.message
    else formError.value = text
  }

  /** The id of a field's message, for `aria-describedby`. */
  return { fieldErrors, formError, clear, fail }
}
