// @vitest-environment node
import { readFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import { describe, expect, it } from 'vitest'
import { restParams } from '../../tooling/rest-params'

describe('rest parameters back from transpiled copy loops', () => {
  it.each([
    [
      'offset copy',
      'function(thisArg) {\n\tfor (var _len3 = arguments.length, args = new Array(_len3 > 1 ? _len3 - 1 : 0), _key3 = 1; _key3 < _len3; _key3++) args[_key3 - 1] = arguments[_key3];\n\treturn apply(func, thisArg, args);\n}',
      'function(thisArg, ...args) {\n\treturn apply(func, thisArg, args);\n}',
    ],
    [
      'whole copy',
      'function() {\n\tfor (var _len4 = arguments.length, args = new Array(_len4), _key4 = 0; _key4 < _len4; _key4++) args[_key4] = arguments[_key4];\n\treturn construct(Func, args);\n}',
      'function(...args) {\n\treturn construct(Func, args);\n}',
    ],
    [
      // The copy skips a named parameter: not the plain form, left as it is.
      'copy starting past the parameters',
      'function(a) {\n\tfor (var _len = arguments.length, r = new Array(_len), _key = 2; _key < _len; _key++) r[_key - 2] = arguments[_key];\n}',
      null,
    ],
  ])('%s', (_name, input, output) => {
    expect(restParams(input)).toBe(output ?? input)
  })

  it("rewrites DOMPurify's call wrappers, so the sanitiser keeps its speed after an upgrade", () => {
    const require = createRequire(import.meta.url)
    const file = require.resolve('dompurify').replace(/purify\.cjs\.js$|purify\.js$/, 'purify.es.mjs')
    const source = readFileSync(file, 'utf8')
    const out = restParams(source)
    // The wrappers every node and attribute goes through.
    expect(out).toContain('return function(thisArg, ...args) {\n\t\treturn apply(func, thisArg, args);')
    expect(out).toContain('return function(...args) {\n\t\treturn construct(Func, args);')
  })
})
