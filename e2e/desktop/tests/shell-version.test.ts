import assert from 'node:assert/strict'
import { test } from 'node:test'
import { builtVersion, runShell } from '../lib/index.ts'

test('--version prints only the version text and opens nothing', () => {
  // No display: a shell that tried to open a window would fail instead of answering.
  const r = runShell(['--version'], { DISPLAY: '', WAYLAND_DISPLAY: '' })
  assert.equal(r.status, 0, r.stderr)
  assert.equal(r.stderr, '')
  const expected = builtVersion()
  if (expected) assert.equal(r.stdout, `${expected}\n`)
  else assert.match(r.stdout, /^[0-9]+\.[0-9]+\.[0-9]+(-[0-9A-Za-z.-]+)?\n$/)
})
