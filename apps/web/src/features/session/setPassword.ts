// The decisions of the invite and password-reset pages, kept apart from the page so they are tested directly.
import { errorMessage, statusOf } from '@/api/client'
import { hasOnlyAllowedChars, isValidPassword } from './composables/usePasswordValidation'

export type SetPasswordKind = 'invite' | 'reset'

export interface LinkLookup {
  email?: string
  full_name?: string
  username?: string
  company_name?: string
  existing_user?: boolean
}

/** The token of an e-mailed link: the fragment without "#", decoded and trimmed. */
export function tokenFromHash(hash: string): string {
  const raw = hash.startsWith('#') ? hash.slice(1) : hash
  let text = raw
  try {
    text = decodeURIComponent(raw)
  } catch {
    // a stray "%" is kept as typed
  }
  return text.trim()
}

export function formHeading(kind: SetPasswordKind): string {
  return kind === 'invite' ? 'Accept your invite' : 'Choose a new password'
}

export function introText(kind: SetPasswordKind, lookup: LinkLookup | null): string {
  if (kind === 'invite' && lookup?.existing_user) {
    const company = lookup.company_name || 'a company'
    return `You have been invited to join ${company} with your existing account (${lookup.email ?? ''}).`
  }
  if (kind === 'invite' && lookup?.email) {
    const name = lookup.full_name?.trim()
    return name ? `Welcome, ${name}. Set up the account for ${lookup.email}.` : `Welcome. Set up the account for ${lookup.email}.`
  }
  return 'Pick a password you have not used elsewhere.'
}

export function submitLabel(kind: SetPasswordKind, existing: boolean): string {
  if (kind === 'invite') return existing ? 'Join company' : 'Create account'
  return 'Set password'
}

export interface SetPasswordFields {
  kind: SetPasswordKind
  existing: boolean
  username: string
  password: string
  confirm: string
}

/** The first check that fails, or null. An existing user sends nothing to check. */
export function checkBeforeSend(f: SetPasswordFields): string | null {
  if (f.kind === 'invite' && f.existing) return null
  if (f.kind === 'invite' && f.username.trim() === '') return 'Username is required.'
  if (!isValidPassword(f.password)) return 'The password does not meet all requirements.'
  if (!hasOnlyAllowedChars(f.password)) return 'The password contains an unsupported character.'
  if (f.confirm === '' || f.confirm !== f.password) return 'The passwords do not match.'
  return null
}

export type LinkOutcome = { state: 'gone' } | { state: 'not-found' } | { state: 'error'; message: string }

/** A failed lookup: gone (410), not found (404 or 400), or its text. */
export function lookupFailure(e: unknown): LinkOutcome {
  const s = statusOf(e)
  if (s === 410) return { state: 'gone' }
  if (s === 404 || s === 400) return { state: 'not-found' }
  return { state: 'error', message: errorMessage(e) }
}

/** A failed send: gone, not found, or a message shown in the form. */
export function sendFailure(e: unknown, existing: boolean): LinkOutcome {
  const s = statusOf(e)
  if (s === 410) return { state: 'gone' }
  if (s === 404) return { state: 'not-found' }
  if (s === 429) return { state: 'error', message: 'Too many attempts. Wait a minute and try again.' }
  const code = (e as { data?: { code?: unknown } } | null)?.data?.code
  if (!existing && code === 'username_taken') return { state: 'error', message: 'This username is taken. Choose another.' }
  return { state: 'error', message: errorMessage(e) }
}

export function doneText(
  kind: SetPasswordKind,
  existing: boolean,
  companyName: string | undefined,
): { title: string; text: string } {
  if (kind === 'invite' && existing) {
    return { title: 'You joined', text: `${companyName || 'The company'} is now in your company list. Sign in to open it.` }
  }
  if (kind === 'invite') return { title: 'Account created', text: 'You can sign in with your username and password.' }
  return { title: 'Password changed', text: 'Sign in with your new password.' }
}

/** The same link for the desktop app. */
export function appLink(kind: SetPasswordKind, token: string): string {
  return `quillbank://${kind === 'invite' ? 'invite' : 'reset-password'}#${encodeURIComponent(token)}`
}
