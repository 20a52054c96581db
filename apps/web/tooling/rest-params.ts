// Build plugin: turns the argument-copy loops that transpilers emit for `...rest` back into rest parameters, in
// the listed packages. The minifier would rewrite each loop to `[...arguments].slice(n)`, two arrays per call;
// DOMPurify calls such wrappers for every node and attribute, and ran about 2.5 times slower for it.
import type { Plugin } from 'vite'

// `(a) { for (var _len = arguments.length, args = new Array(…), _key = 1; _key < _len; _key++) args[_key - 1] = arguments[_key];`
const LOOP =
  /\(([\w\s,]*)\)\s*\{\s*for \(var (\w+) = arguments\.length, (\w+) = new Array\([^;]*\), (\w+) = (\d+); \4 < \2; \4\+\+\) \3\[\4(?: - \d+)?\] = arguments\[\4\];/g

export function restParams(source: string): string {
  return source.replace(LOOP, (whole, params: string, _len, rest: string, _key, from: string) => {
    const names = params
      .split(',')
      .map((p) => p.trim())
      .filter(Boolean)
    // Only the plain form, where the copy starts right after the named parameters.
    if (names.length !== Number(from)) return whole
    return `(${[...names, `...${rest}`].join(', ')}) {`
  })
}

export function restParamsPlugin(packages: readonly string[]): Plugin {
  const inPackage = (id: string) => packages.some((p) => id.includes(`/node_modules/${p}/`))
  return {
    name: 'rest-params',
    transform(code, id) {
      if (!inPackage(id)) return
      const next = restParams(code)
      return next === code ? undefined : { code: next, map: null }
    },
  }
}
