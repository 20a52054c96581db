import { describe, expect, it } from 'vitest'
import { safeRedirect } from '@/features/session/redirect'

describe('the sign-in target', () => {
  it.each([
    ['/projects/1', '/projects/1'],
    ['/work?tab=mine#x', '/work?tab=mine#x'],
    ['/', '/'],
    ['', '/'],
    [undefined, '/'],
    [null, '/'],
    [['/projects'], '/'],
    ['//evil.example', '/'],
    ['//evil', '/'],
    ['/\\evil.example', '/'],
    ['https://evil.example', '/'],
    ['javascript:alert(1)', '/'],
    ['projects', '/'],
  ])('%j → %j', (input, expected) => {
    expect(safeRedirect(input)).toBe(expected)
  })
})
