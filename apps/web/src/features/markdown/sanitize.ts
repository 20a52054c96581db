// Rendered markdown comes from the server and is inserted as HTML: only what a markdown renderer
// produces survives, plus the three attachment markers.
import createDOMPurify, { type DOMPurify } from 'dompurify'

export const ATTACHMENT_ATTR = 'data-quillbank-attachment'
export const OPEN_ATTR = 'data-quillbank-open'
export const HREF_ATTR = 'data-quillbank-href'

const ALLOWED_TAGS = [
  'a',
  'abbr',
  'b',
  'blockquote',
  'br',
  'code',
  'dd',
  'del',
  'details',
  'div',
  'dl',
  'dt',
  'em',
  'h1',
  'h2',
  'h3',
  'h4',
  'h5',
  'h6',
  'hr',
  'i',
  'img',
  'input',
  'ins',
  'kbd',
  'li',
  'mark',
  'ol',
  'p',
  'pre',
  's',
  'samp',
  'span',
  'strike',
  'strong',
  'sub',
  'summary',
  'sup',
  'table',
  'tbody',
  'td',
  'tfoot',
  'th',
  'thead',
  'tr',
  'u',
  'ul',
  'var',
]
const ALLOWED_ATTR = [
  'href',
  'src',
  'alt',
  'title',
  'class',
  'align',
  'colspan',
  'rowspan',
  'start',
  'type',
  'checked',
  'disabled',
  'open',
  'width',
  'height',
  'lang',
  'dir',
]
const MARKERS = [ATTACHMENT_ATTR, OPEN_ATTR, HREF_ATTR]

/** Links and images keep only absolute http(s) addresses: anything else could run or navigate the app. */
export const isWebAddress = (v: string) => /^https?:\/\/[^\s]/i.test(v.trim())

let purifier: DOMPurify | undefined

function build(): DOMPurify {
  const p = createDOMPurify(window)
  p.addHook('uponSanitizeAttribute', (node, data) => {
    const name = data.attrName
    const tag = node.nodeName.toLowerCase()
    if (name === 'href' || name === 'src') {
      if (!isWebAddress(data.attrValue)) data.keepAttr = false
    } else if (name === ATTACHMENT_ATTR) {
      if (tag !== 'img') data.keepAttr = false
    } else if (name === OPEN_ATTR) {
      if (tag !== 'a') data.keepAttr = false
    } else if (name === HREF_ATTR) {
      if (tag !== 'a' || !isWebAddress(data.attrValue)) data.keepAttr = false
    } else if (name === 'type' || name === 'checked' || name === 'disabled') {
      if (tag !== 'input' && !(name === 'type' && (tag === 'ol' || tag === 'ul'))) data.keepAttr = false
    }
  })
  p.addHook('afterSanitizeAttributes', (node) => {
    const el = node as Element
    const tag = el.nodeName.toLowerCase()
    if (tag === 'input') {
      // Task-list boxes only, and they are not editable here.
      if ((el.getAttribute('type') ?? '').toLowerCase() !== 'checkbox') el.remove()
      else {
        el.setAttribute('disabled', '')
        el.setAttribute('aria-label', el.hasAttribute('checked') ? 'Done' : 'Not done')
      }
    } else if (tag === 'img' && el.hasAttribute(ATTACHMENT_ATTR)) {
      // Attachments load through authenticated downloads, never straight from the repository.
      el.removeAttribute('src')
    } else if (tag === 'a' && isWebAddress(el.getAttribute('href') ?? '')) {
      el.setAttribute('target', '_blank')
      el.setAttribute('rel', 'noopener noreferrer')
    }
  })
  return p
}

const CONFIG = {
  ALLOWED_TAGS,
  ALLOWED_ATTR: [...ALLOWED_ATTR, ...MARKERS, 'target', 'rel'],
  ALLOW_DATA_ATTR: false,
  ALLOW_ARIA_ATTR: false,
  ALLOW_UNKNOWN_PROTOCOLS: false,
  FORBID_TAGS: [
    'style',
    'form',
    'svg',
    'math',
    'iframe',
    'frame',
    'object',
    'embed',
    'script',
    'template',
    'button',
    'textarea',
    'select',
    'link',
    'meta',
    'base',
  ],
  FORBID_ATTR: ['style', 'id', 'name', 'action', 'formaction'],
}

/**
 * The server's HTML reduced to safe markdown markup, as nodes ready to insert. Handing over the nodes
 * DOMPurify checked, rather than a string parsed again, saves a serialise and a parse, and what is
 * inserted is exactly what was checked.
 */
export function sanitizeMarkdown(html: string): DocumentFragment {
  purifier ??= build()
  return purifier.sanitize(html, { ...CONFIG, RETURN_DOM_FRAGMENT: true }) ?? document.createDocumentFragment()
}

// Long answers seen lately, sanitised once: showing the same one again copies the checked nodes instead of
// sanitising it anew. Keyed by the exact HTML, so any change is sanitised afresh. `arrange` (the caller's
// one fixed way of laying the nodes out, such as grouping them) runs once, before the nodes are kept.
const CACHE_FROM = 8_000
const CACHE_SIZE = 8
const checked = new Map<string, DocumentFragment>()
export function sanitizeMarkdownOnce(
  html: string,
  arrange: (nodes: DocumentFragment) => DocumentFragment = (nodes) => nodes,
): DocumentFragment {
  if (html.length < CACHE_FROM) return arrange(sanitizeMarkdown(html))
  let master = checked.get(html)
  if (master) checked.delete(html)
  else master = arrange(sanitizeMarkdown(html))
  checked.set(html, master)
  if (checked.size > CACHE_SIZE) checked.delete(checked.keys().next().value!)
  return master.cloneNode(true) as DocumentFragment
}
