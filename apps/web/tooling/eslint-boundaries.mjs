// The web client's import rules, checked on every import, re-export and dynamic import:
// - an area (src/features/<area>) is reached from outside only through its index.ts;
// - platform/ imports nothing else of the client, api/ only platform/, shared/ neither app/, pages/ nor an area;
// - areas import neither app/ nor pages/.
import path from 'node:path'

const LAYERS = ['app', 'pages', 'features', 'shared', 'api', 'platform']
const MAY_IMPORT = {
  app: LAYERS,
  pages: ['app', 'features', 'shared', 'api', 'platform'],
  features: ['features', 'shared', 'api', 'platform'],
  shared: ['shared', 'api', 'platform'],
  api: ['api', 'platform'],
  platform: ['platform'],
}

/** Where a file lies below apps/web/src: its layer and, for an area, the area's name and the rest of the path. */
function place(file, srcRoot) {
  const rel = path.relative(srcRoot, file)
  if (rel.startsWith('..') || path.isAbsolute(rel)) return null
  const parts = rel.split(path.sep)
  const layer = LAYERS.includes(parts[0]) ? parts[0] : null
  if (!layer) return null
  if (layer === 'features') return { layer, area: parts[1], rest: parts.slice(2).join('/') }
  return { layer }
}

export const boundaries = {
  meta: {
    type: 'problem',
    docs: { description: 'Keeps the layers and areas of the web client apart (see docs/ARCHITECTURE.md).' },
    messages: {
      deep: "Import the '{{area}}' area through its index.ts ('@/features/{{area}}'), not '{{spec}}'.",
      layer: "{{from}}/ may not import {{to}}/ ('{{spec}}').",
    },
    schema: [],
  },
  create(context) {
    const file = context.filename
    const srcRoot = path.join(file.slice(0, file.lastIndexOf(`${path.sep}apps${path.sep}web${path.sep}`)), 'apps', 'web', 'src')
    const from = place(file, srcRoot)
    if (!from) return {}
    function check(node) {
      const spec = node?.value
      if (typeof spec !== 'string') return
      let target
      if (spec.startsWith('@/')) target = path.join(srcRoot, spec.slice(2))
      else if (spec.startsWith('.')) target = path.resolve(path.dirname(file), spec)
      else return
      const to = place(target, srcRoot)
      if (!to) return
      if (!MAY_IMPORT[from.layer].includes(to.layer)) {
        context.report({ node, messageId: 'layer', data: { from: from.layer, to: to.layer, spec } })
        return
      }
      const sameArea = from.layer === 'features' && to.layer === 'features' && from.area === to.area
      if (to.layer === 'features' && !sameArea && !['', 'index', 'index.ts'].includes(to.rest)) {
        context.report({ node, messageId: 'deep', data: { area: to.area, spec } })
      }
    }
    return {
      ImportDeclaration: (n) => check(n.source),
      ExportNamedDeclaration: (n) => check(n.source),
      ExportAllDeclaration: (n) => check(n.source),
      ImportExpression: (n) => check(n.source),
    }
  },
}
