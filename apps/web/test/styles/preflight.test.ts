// @vitest-environment node
import { readFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import { expect, it } from 'vitest'

it("our preflight is Tailwind's, but for the pseudo-elements of rendered markdown", () => {
  const require = createRequire(import.meta.url)
  const theirs = readFileSync(require.resolve('tailwindcss/preflight.css'), 'utf8')
  const ours = readFileSync(new URL('../../src/styles/preflight.css', import.meta.url), 'utf8')
  const split =
    /\n\/\* Changed here:[\s\S]*?\*\/\n:where\(:not\(\.md \*\)\)::after,\n:where\(:not\(\.md \*\)\)::before \{([^}]*)\}\n/
  const pseudo = ours.match(split)
  expect(pseudo).not.toBeNull()
  // The split-off rule sets what the element rule sets.
  expect(ours).toContain(`*,\n::backdrop,\n::file-selector-button {${pseudo![1]}}`)
  const restored = ours
    .replace(/^\/\*[\s\S]*?\*\/\n\n/, '')
    .replace(split, '')
    .replace('*,\n::backdrop,', '*,\n::after,\n::before,\n::backdrop,')
  expect(restored).toBe(theirs)
})
