import { describe, expect, it } from 'vitest'
import { ApiError, errorMessage } from '@/api/client'
import { changePasswordCheck } from '@/features/session/changePassword'
import { changePasswordError, setupError, signInError } from '@/features/session/messages'

const fail = (status: number | undefined, code?: string, error?: string) =>
  new ApiError(error ?? 'x', { statusCode: status, statusMessage: error, data: { code, error } })

describe('sign-in errors', () => {
  it.each([
    [
      fail(401, 'temp_password_expired', 'Your temporary password has expired.'),
      'Your temporary password has expired. Ask an administrator to reset it.',
    ],
    [fail(401, 'invalid_credentials', 'Invalid username or password.'), 'Invalid username or password.'],
    [fail(429, 'too_many_attempts', 'Too many sign-in attempts.'), 'Too many sign-in attempts.'],
    [new ApiError('Could not reach the server.'), 'Could not sign in. Try again.'],
    [new Error('boom'), 'Could not sign in. Try again.'],
  ])('%#', (e, text) => {
    expect(signInError(e)).toBe(text)
  })
})

describe('setup errors', () => {
  it.each([
    [
      fail(400, 'setup_token_invalid', 'bad token'),
      'The token is wrong or expired. Restart the server to print a new one in its log.',
      false,
    ],
    [fail(409, 'setup_done', 'done'), 'This server is already set up. Sign in instead.', true],
    [fail(400, 'validation_failed', 'email: Enter a valid email address.'), 'email: Enter a valid email address.', false],
  ])('%#', (e, message, signIn) => {
    expect(setupError(e, errorMessage)).toEqual({ message, signIn })
  })
})

describe('temporary password change', () => {
  it.each([
    ['', 'Abcde1!', 'Abcde1!', 'Enter your temporary password.'],
    ['temp', 'abc', 'abc', 'The new password does not meet all requirements.'],
    ['temp', 'Abcde1!~', 'Abcde1!~', 'The new password contains an unsupported character.'],
    ['temp', 'Abcde1!', 'Abcde1?', 'The new passwords do not match.'],
    ['temp', 'Abcde1!', '', 'The new passwords do not match.'],
    ['temp', 'Abcde1!', 'Abcde1!', null],
  ])('%j %j %j', (current, next, confirm, expected) => {
    expect(changePasswordCheck(current, next, confirm)).toBe(expected)
  })

  it('shows the server text, else its own', () => {
    expect(changePasswordError(fail(400, 'wrong_password', 'The current password is wrong.'))).toBe(
      'The current password is wrong.',
    )
    expect(changePasswordError(new ApiError('offline'))).toBe('Could not change the password. Try again.')
  })
})
