import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h, ref } from 'vue'
import { toast } from 'vue-sonner'
import { api } from '@/api'
import { forgetAttachments } from '@/features/markdown/attachments'
import MarkdownBody from '@/features/markdown/components/MarkdownBody.vue'
import MarkdownComposer from '@/features/markdown/components/MarkdownComposer.vue'

beforeEach(() => {
  forgetAttachments()
  let n = 0
  URL.createObjectURL = vi.fn(() => `blob:test/${++n}`)
})
afterEach(() => {
  document.body.innerHTML = ''
})

function composer(text = '') {
  const value = ref(text)
  const Host = defineComponent(
    () => () =>
      h(MarkdownComposer, {
        id: 'c',
        repoId: 'r1',
        issueNumber: 7,
        modelValue: value.value,
        'onUpdate:modelValue': (v: string) => (value.value = v),
      }),
  )
  const w = mount(Host, { attachTo: document.body })
  return { w, value, area: () => w.find('textarea').element as HTMLTextAreaElement }
}

function paste(el: HTMLElement, types: string[], files: File[]) {
  const ev = new Event('paste', { bubbles: true, cancelable: true }) as ClipboardEvent
  Object.defineProperty(ev, 'clipboardData', { value: { types, files } })
  el.dispatchEvent(ev)
  return ev
}

describe('MarkdownComposer uploads', () => {
  it('two pasted files of the same name get their own placeholders and results, in order', async () => {
    const answers: ((v: { data: { name: string; url: string } }) => void)[] = []
    const upload = vi.spyOn(api.markdown, 'uploadIssueAttachment').mockImplementation(() => new Promise((r) => answers.push(r)))
    const { value, area } = composer('x ')
    area().setSelectionRange(2, 2)
    const a = new File(['a'], 's[1].png', { type: 'image/png' })
    const b = new File(['b'], 's[1].png', { type: 'image/png' })
    expect(paste(area(), ['Files'], [a, b]).defaultPrevented).toBe(true)
    await flushPromises()
    expect(value.value).toBe('x ![Uploading s\\[1\\].png… #1]()')
    answers[0]({ data: { name: 's[1].png', url: 'https://g/attachments/a' } })
    await flushPromises()
    expect(value.value).toContain('![s\\[1\\].png](https://g/attachments/a)')
    expect(value.value).toContain('![Uploading s\\[1\\].png… #2]()')
    answers[1]({ data: { name: 's[1].png', url: 'https://g/attachments/b' } })
    await flushPromises()
    expect(value.value).toBe('x ![s\\[1\\].png](https://g/attachments/a)![s\\[1\\].png](https://g/attachments/b)')
    expect(upload).toHaveBeenCalledTimes(2)
  })

  it('refuses unsupported and oversized files before any request, and removes a failed placeholder', async () => {
    const upload = vi.spyOn(api.markdown, 'uploadIssueAttachment').mockRejectedValue(new Error('down'))
    const err = vi.spyOn(toast, 'error').mockImplementation(() => 1)
    const { value, area } = composer('keep')
    const big = new File(['x'], 'big.mp4', { type: 'video/mp4' })
    Object.defineProperty(big, 'size', { value: 26_214_401 })
    paste(
      area(),
      ['Files'],
      [new File(['x'], 'a.pdf', { type: 'application/pdf' }), big, new File(['x'], 'ok.gif', { type: 'image/gif' })],
    )
    await flushPromises()
    expect(err.mock.calls.map((c) => c[0])).toEqual([
      'a.pdf is not a supported type',
      'big.mp4 is over 25 MB',
      'Could not upload ok.gif',
    ])
    expect(upload).toHaveBeenCalledTimes(1)
    expect(value.value).toBe('keep')
  })

  it('pasted text with a file pastes the text only', async () => {
    const upload = vi.spyOn(api.markdown, 'uploadIssueAttachment')
    const { area } = composer()
    expect(paste(area(), ['text/plain', 'Files'], [new File(['x'], 'a.png', { type: 'image/png' })]).defaultPrevented).toBe(false)
    expect(upload).not.toHaveBeenCalled()
  })

  it('submits with Ctrl+Enter only when there is text', async () => {
    const onSubmit = vi.fn()
    const w = mount(MarkdownComposer, { props: { id: 'c', repoId: 'r1', modelValue: '  ', onSubmit } })
    await w.find('textarea').trigger('keydown', { key: 'Enter', ctrlKey: true })
    expect(onSubmit).not.toHaveBeenCalled()
    await w.setProps({ modelValue: 'hi' })
    await w.find('textarea').trigger('keydown', { key: 'Enter', metaKey: true })
    expect(onSubmit).toHaveBeenCalledTimes(1)
    expect(w.find('[aria-label="Attach files"]').exists()).toBe(false)
  })
})

describe('MarkdownBody attachments', () => {
  it('loads images and videos once through the API and marks failures "Media unavailable"', async () => {
    const get = vi.spyOn(api.markdown, 'getAttachment').mockImplementation(async (_r, id) => {
      if (id === 'bad') throw new Error('404')
      return new Blob(['x'], { type: id === 'vid' ? 'video/mp4' : 'image/png' })
    })
    const html =
      '<p><img alt="one" data-quillbank-attachment="img"><img alt="again" data-quillbank-attachment="img"><img data-quillbank-attachment="vid"><img data-quillbank-attachment="bad"></p>'
    const w = mount(MarkdownBody, { props: { repoId: 'r1', text: 'x', html }, attachTo: document.body })
    await flushPromises()
    const imgs = w.findAll('img')
    expect(imgs.map((i) => i.attributes('src'))).toEqual(['blob:test/1', 'blob:test/1'])
    expect(imgs[0].attributes('role')).toBe('button')
    expect(w.find('video').attributes('data-quillbank-attachment')).toBe('vid')
    expect(w.text()).toContain('Media unavailable')
    expect(get.mock.calls.map((c) => c[1]).sort()).toEqual(['bad', 'img', 'vid'])
  })

  it('shows plain text with its line breaks without HTML, and opens the viewer from a link', async () => {
    const plain = mount(MarkdownBody, { props: { repoId: 'r1', text: 'a\nb', html: null } })
    expect(plain.find('.whitespace-pre-wrap').text()).toBe('a\nb')
    vi.spyOn(api.markdown, 'getAttachment').mockResolvedValue(new Blob(['x'], { type: 'image/png' }))
    const w = mount(MarkdownBody, {
      props: { repoId: 'r1', text: '', html: '<p><a href="https://g/attachments/z" data-quillbank-open="z"> shot.png </a></p>' },
      attachTo: document.body,
    })
    await w.find('a').trigger('click')
    await flushPromises()
    const viewer = document.querySelector('[data-testid="media-viewer"]')!
    expect(viewer.textContent).toContain('shot.png')
    expect(viewer.querySelector('img')!.getAttribute('src')).toBe('blob:test/1')
  })

  it('replaces a long answer whole with the next one, and falls back to the text when nothing safe is left', async () => {
    const long = Array.from({ length: 300 }, (_, i) => `<h2>Section ${i}</h2><p>a &lt; b</p>`).join('')
    const w = mount(MarkdownBody, { props: { repoId: 'r1', text: '<b>raw</b>', html: long }, attachTo: document.body })
    await flushPromises()
    expect(w.findAll('.md h2')).toHaveLength(300)
    expect(w.find('.md p').text()).toBe('a < b')
    await w.setProps({ html: '<h2>Section 0</h2><p>new</p>' })
    expect(w.findAll('.md h2')).toHaveLength(1)
    expect(w.find('.md p').text()).toBe('new')
    await w.setProps({ html: '<script>window.__pwned()</script>' })
    expect(w.find('.md').exists()).toBe(false)
    expect(w.find('.whitespace-pre-wrap').text()).toBe('<b>raw</b>')
    await w.setProps({ html: '<p>back</p>' })
    expect(w.find('.md').text()).toBe('back')
  })
})
