import { afterEach, describe, expect, it, vi } from 'vitest'
import { sanitizeMarkdown, sanitizeMarkdownOnce } from '@/features/markdown/sanitize'
import { HOSTILE_PAYLOADS, ORDINARY_HTML } from './hostilePayloads'

const UNSAFE_TAGS =
  'script,style,svg,math,iframe,object,embed,form,button,textarea,select,meta,base,link,template,video,noscript,body'

function mount(html: string) {
  const host = document.createElement('div')
  host.append(sanitizeMarkdown(html))
  document.body.appendChild(host)
  return host
}

afterEach(() => {
  document.body.innerHTML = ''
  delete (window as { __pwned?: unknown }).__pwned
})

describe('rendered markdown sanitiser', () => {
  it.each(HOSTILE_PAYLOADS.map((p, i) => [i + 1, p] as const))(
    'payload %i leaves nothing that can run: %s',
    async (_i, payload) => {
      const pwned = vi.fn()
      ;(window as { __pwned?: unknown }).__pwned = pwned
      const host = mount(payload)
      await new Promise((r) => setTimeout(r, 0))
      expect(pwned).not.toHaveBeenCalled()
      expect(host.querySelector(UNSAFE_TAGS)).toBeNull()
      for (const el of host.querySelectorAll('*')) {
        for (const attr of el.attributes) {
          expect(attr.name.startsWith('on'), `${el.tagName} ${attr.name}`).toBe(false)
          expect(attr.name).not.toBe('style')
          if (['href', 'src', 'data-quillbank-href', 'action', 'formaction', 'xlink:href'].includes(attr.name)) {
            expect(attr.value).toMatch(/^https?:\/\//i)
          }
        }
      }
      for (const input of host.querySelectorAll('input')) {
        expect(input.type).toBe('checkbox')
        expect(input.disabled).toBe(true)
      }
    },
  )

  it('keeps ordinary markdown output and exactly the three attachment markers', () => {
    const host = mount(ORDINARY_HTML)
    for (const sel of [
      'h1',
      'h2',
      'h3',
      'strong',
      'em',
      'del',
      'code',
      'ul li',
      'ol[start="3"]',
      'pre code.language-ts',
      'blockquote p',
      'table th',
      'table td',
      'hr',
    ]) {
      expect(host.querySelector(sel), sel).not.toBeNull()
    }
    const box = host.querySelector('input')!
    expect([box.type, box.checked, box.disabled]).toEqual(['checkbox', true, true])
    const img = host.querySelector('img[data-quillbank-attachment]')!
    expect(img.getAttribute('data-quillbank-attachment')).toBe('11')
    expect(img.getAttribute('alt')).toBe('shot')
    const open = host.querySelector('a[data-quillbank-open]')!
    expect(open.getAttribute('data-quillbank-open')).toBe('12')
    expect(open.getAttribute('data-quillbank-href')).toBe('https://gitea.test/att/12')
    const web = host.querySelector('a[href="https://example.test/x"]')!
    expect(web.getAttribute('rel')).toBe('noopener noreferrer')
  })

  it('drops other data attributes and markers on the wrong element', () => {
    const host = mount(
      '<p data-x="1" data-quillbank-attachment="3"><a data-quillbank-attachment="4" href="https://a.test">a</a><img src="https://a.test/i.png" data-quillbank-open="5"></p>',
    )
    expect(host.querySelectorAll('[data-x],[data-quillbank-attachment],[data-quillbank-open]')).toHaveLength(0)
  })
})

describe('long answers shown again', () => {
  it('hand out fresh checked nodes each time, never the kept ones', () => {
    const html = `<p>${'word '.repeat(2_000)}</p><p><a href="https://example.test">link</a></p>`
    const shown: DocumentFragment[] = []
    for (let i = 0; i < 3; i++) {
      const nodes = sanitizeMarkdownOnce(html, (n) => {
        n.append(document.createElement('hr'))
        return n
      })
      shown.push(nodes)
      // What the page does to what it shows must not reach the next showing.
      nodes.querySelector('a')!.setAttribute('data-seen', String(i))
    }
    for (const nodes of shown) {
      expect(nodes.querySelectorAll('p')).toHaveLength(2)
      expect(nodes.querySelectorAll('hr')).toHaveLength(1)
    }
    expect(new Set(shown).size).toBe(3)
    expect(shown.map((n) => n.querySelector('a')!.getAttribute('data-seen'))).toEqual(['0', '1', '2'])
    expect(sanitizeMarkdownOnce(html).querySelector('a')!.hasAttribute('data-seen')).toBe(false)
  })
})
