import { describe, expect, it } from 'vitest'
import { ApiError } from '@/api/client'
import { matchFieldError, useFormErrors } from '@/shared/composables/useFormErrors'

const fields = ['name', 'url', 'interval'] as const

describe('matchFieldError', () => {
  it.each([
    ['name: must not be empty', { field: 'name', message: 'must not be empty' }],
    ['config.url: is not a valid address  ', { field: 'url', message: 'is not a valid address' }],
    ['Invalid input url: too long', { field: 'url', message: 'too long' }],
    // form order decides, not the position in the text
    ['url: bad; name: bad too', { field: 'name', message: 'bad too' }],
    ['hostname: taken', null], // only at the start or after white space
    ['name:missing blank', null],
    ['nothing about fields', null],
    ['interval: 10s or more', { field: 'interval', message: '10s or more' }],
  ])('%s', (text, expected) => {
    expect(matchFieldError(text, fields)).toEqual(expected)
  })

  it('reads field names literally', () => {
    expect(matchFieldError('a.b: x', ['a.b'])).toEqual({ field: 'a.b', message: 'x' })
    expect(matchFieldError('axb: x', ['a.b'])).toBeNull()
  })
})

describe('useFormErrors', () => {
  it('puts a named field error under its field and clears the previous one', () => {
    const f = useFormErrors(fields)
    f.apply(new ApiError('x', { statusCode: 400, data: { error: 'config.interval: must be at least 30 seconds' } }))
    expect(f.fieldErrors).toEqual({ interval: 'must be at least 30 seconds' })
    expect(f.formError.value).toBe('')
    f.apply(new Error('Server unreachable'))
    expect(f.fieldErrors).toEqual({})
    expect(f.formError.value).toBe('Server unreachable')
  })
})
