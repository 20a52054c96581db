// The profile page's rules: which picture is the user's own upload, the checks of its two forms, their errors.
import { hasOnlyAllowedChars, isValidPassword } from '@/features/session'

/** Picture files the server takes. */
export const PICTURE_TYPES = ['image/jpeg', 'image/png', 'image/gif'] as const
export const PICTURE_MAX_BYTES = 5_242_880
export const PICTURE_TOO_LARGE = 'That file is over 5 MB. Choose a smaller photo.'

/** An uploaded picture carries its version ("v=3"); a Gitea picture is marked "v=g…". */
export function hasUploadedPicture(avatarUrl: string | null | undefined): boolean {
  const url = avatarUrl ?? ''
  return url.includes('v=') && !url.includes('v=g')
}

export function pictureProblem(file: Pick<File, 'size'>): string | null {
  return file.size > PICTURE_MAX_BYTES ? PICTURE_TOO_LARGE : null
}

/** The first failing check of the details form, or null. */
export function detailsCheck(username: string, fullName: string, email: string): string | null {
  if (username.trim() === '') return 'Username is required.'
  if (fullName.trim() === '') return 'Full name is required.'
  const mail = email.trim()
  if (mail === '' || !mail.includes('@')) return 'Enter a valid email address.'
  return null
}

/** The first failing check of the password form, or null. */
export function passwordCheck(current: string, next: string, confirm: string): string | null {
  if (current === '') return 'Enter your current password.'
  if (!isValidPassword(next)) return 'New password does not meet all requirements.'
  if (!hasOnlyAllowedChars(next)) return 'New password contains an unsupported character.'
  if (confirm !== next) return 'New passwords do not match.'
  return null
}

export const PROFILE_FALLBACK_ERROR = 'Something went wrong. Please try again.'

/** The server's error text, else the failure's own message, else the fallback. */
export function profileError(e: unknown): string {
  const err = e as { data?: { error?: unknown }; message?: unknown } | null | undefined
  for (const c of [err?.data?.error, err?.message]) if (typeof c === 'string' && c.trim() !== '') return c
  return PROFILE_FALLBACK_ERROR
}

/** The reply note asks the user to confirm a new address. */
export function needsEmailConfirmation(message: string | null | undefined): boolean {
  return typeof message === 'string' && /confirm/i.test(message)
}

const MEMBER_SINCE = new Intl.DateTimeFormat('en-GB', { day: 'numeric', month: 'long', year: 'numeric' })

export function memberSince(createdAt: string | null | undefined): string {
  if (!createdAt) return '—'
  const t = Date.parse(createdAt)
  return Number.isNaN(t) ? '—' : MEMBER_SINCE.format(t)
}
