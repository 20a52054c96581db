// How sign-in and account failures read to the user.

const codeOf = (e: unknown) => (e as { data?: { code?: unknown } } | null)?.data?.code
const serverText = (e: unknown) => {
  const t = (e as { data?: { error?: unknown } } | null)?.data?.error
  return typeof t === 'string' && t.trim() !== '' ? t : ''
}

export function signInError(e: unknown): string {
  if (codeOf(e) === 'temp_password_expired') return 'Your temporary password has expired. Ask an administrator to reset it.'
  return serverText(e) || 'Could not sign in. Try again.'
}

export type SetupError = { message: string; signIn: boolean }

export function setupError(e: unknown, fallback: (e: unknown) => string): SetupError {
  const code = codeOf(e)
  if (code === 'setup_token_invalid') {
    return { message: 'The token is wrong or expired. Restart the server to print a new one in its log.', signIn: false }
  }
  if (code === 'setup_done') return { message: 'This server is already set up. Sign in instead.', signIn: true }
  return { message: fallback(e), signIn: false }
}

export function changePasswordError(e: unknown): string {
  return serverText(e) || 'Could not change the password. Try again.'
}
