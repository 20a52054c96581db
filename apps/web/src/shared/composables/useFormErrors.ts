// Puts a failed save's message under the field it names, or above the form when it names none.
import { reactive, ref } from 'vue'
import { errorMessage } from '@/api/client'

export interface FieldError {
  field: string
  message: string
}

const escape = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')

/**
 * The first field, in the form's own order, named in the text as "field: rest" or "config.field: rest" at the
 * start or after white space.
 */
export function matchFieldError(text: string, fields: readonly string[]): FieldError | null {
  for (const field of fields) {
    const m = new RegExp(`(?:^|\\s)(?:config\\.)?${escape(field)}: `).exec(text)
    if (m) return { field, message: text.slice(m.index + m[0].length).trim() }
  }
  return null
}

export function useFormErrors<F extends string>(fields: readonly F[]) {
  const fieldErrors = reactive({}) as Partial<Record<F, string>>
  const formError = ref('')

  function clear() {
    for (const f of fields) delete fieldErrors[f]
    formError.value = ''
  }

  function clearField(field: F) {
    delete fieldErrors[field]
  }

  /** Shows a failure's text under the field it names, else above the form; answers what the form line shows. */
  function show(text: string): string {
    clear()
    const hit = matchFieldError(text, fields)
    if (hit) fieldErrors[hit.field as F] = hit.message
    else formError.value = text
    return formError.value
  }

  /** Shows the error where it belongs; answers the text shown. */
  function apply(e: unknown): string {
    const text = errorMessage(e)
    show(text)
    return text
  }

  return { fieldErrors, formError, show, apply, clear, clearField }
}
