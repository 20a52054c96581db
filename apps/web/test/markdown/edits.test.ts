import { describe, expect, it } from 'vitest'
import {
  applyToolbar,
  downloadName,
  imageReference,
  pastedFiles,
  refusal,
  replacePlaceholder,
  uploadPlaceholder,
  type ToolbarAction,
} from '@/features/markdown/edits'

// `[` and `]` mark the selection in the input and in the expected result.
function run(action: ToolbarAction, marked: string) {
  const start = marked.indexOf('[')
  const end = marked.indexOf(']') - 1
  const text = marked.replace('[', '').replace(']', '')
  const r = applyToolbar(action, text, start, end)
  return r.text.slice(0, r.start) + '[' + r.text.slice(r.start, r.end) + ']' + r.text.slice(r.end)
}

describe('toolbar edits', () => {
  it.each<[string, ToolbarAction, string, string]>([
    ['bold with no selection', 'bold', 'a []b', 'a **[bold]**b'],
    ['bold wraps the selection', 'bold', 'a [word] b', 'a **[word]** b'],
    ['italic placeholder', 'italic', '[]', '*[italic]*'],
    ['strikethrough placeholder', 'strike', '[]', '~~[text]~~'],
    ['numbered list over three lines', 'numbers', 'x\n[one\ntwo\nthree]', 'x\n1. [one\n2. two\n3. three]'],
    ['heading from mid-line takes the whole line', 'h2', 'ti[tl]e\nnext', '## ti[tle]\nnext'],
    ['selection ending after a line break leaves the next line', 'quote', '[a\nb\n]c', '> [a\n> b]\nc'],
    ['task list on an empty text', 'tasks', '[]', '- [ ] []'],
    ['bullets from a cursor', 'bullets', 'a\nb[]c', 'a\n- b[c]'],
    ['code without line break', 'code', 'x [y] z', 'x `[y]` z'],
    ['code placeholder', 'code', '[]', '`[code]`'],
    ['code with line breaks is fenced', 'code', '[a\nb]', '```\n[a\nb]\n```'],
  ])('%s', (_name, action, input, expected) => {
    expect(run(action, input)).toBe(expected)
  })

  it('link wraps the selection and selects url', () => {
    const r = applyToolbar('link', 'see docs', 4, 8)
    expect(r.text).toBe('see [docs](url)')
    expect(r.text.slice(r.start, r.end)).toBe('url')
    const empty = applyToolbar('link', '', 0, 0)
    expect(empty.text).toBe('[text](url)')
    expect(empty.text.slice(empty.start, empty.end)).toBe('url')
  })

  it.each([
    ['at a line start', 'ab\n', 3, 'ab\n| Column | Column |\n| --- | --- |\n| Cell | Cell |\n'],
    ['mid-line', 'ab', 1, 'a\n| Column | Column |\n| --- | --- |\n| Cell | Cell |\nb'],
  ])('table %s', (_n, text, at, expected) => {
    const r = applyToolbar('table', text, at, at)
    expect(r.text).toBe(expected)
    expect(r.text.slice(r.start, r.end)).toBe('| Column | Column |\n| --- | --- |\n| Cell | Cell |')
  })
})

describe('uploads', () => {
  it('numbers placeholders and escapes brackets and backslashes in both references', () => {
    expect(uploadPlaceholder('shot.png', 1)).toBe('![Uploading shot.png… #1]()')
    expect(uploadPlaceholder('shot.png', 2)).toBe('![Uploading shot.png… #2]()')
    expect(uploadPlaceholder('a[1]\\b.png', 3)).toBe('![Uploading a\\[1\\]\\\\b.png… #3]()')
    expect(imageReference('a[1].png', '/att/9')).toBe('![a\\[1\\].png](/att/9)')
  })

  it('replaces each placeholder with its own result, and leaves a deleted one deleted', () => {
    let text = `x ${uploadPlaceholder('s.png', 1)} ${uploadPlaceholder('s.png', 2)}`
    text = replacePlaceholder(text, uploadPlaceholder('s.png', 2), '![s.png](/b)')
    text = replacePlaceholder(text, uploadPlaceholder('s.png', 1), '![s.png](/a)')
    expect(text).toBe('x ![s.png](/a) ![s.png](/b)')
    expect(replacePlaceholder('gone', uploadPlaceholder('s.png', 1), 'X')).toBe('gone')
  })

  it.each([
    [{ name: 'a.png', type: 'image/png', size: 10 }, undefined],
    [{ name: 'a.webm', type: 'video/webm', size: 26_214_400 }, undefined],
    [{ name: 'a.pdf', type: 'application/pdf', size: 10 }, 'a.pdf is not a supported type'],
    [{ name: 'big.mp4', type: 'video/mp4', size: 26_214_401 }, 'big.mp4 is over 25 MB'],
  ])('refusal of %o', (file, expected) => {
    expect(refusal(file)).toBe(expected)
  })

  it('pastes text and uploads nothing when the clipboard carries text and a file', () => {
    const file = new File(['x'], 'a.png', { type: 'image/png' })
    expect(pastedFiles({ types: ['text/plain', 'Files'], files: [file] as unknown as FileList })).toEqual([])
    expect(pastedFiles({ types: ['text/html', 'Files'], files: [file] as unknown as FileList })).toEqual([])
    expect(pastedFiles({ types: ['Files'], files: [file] as unknown as FileList })).toEqual([file])
  })
})

describe('download name', () => {
  it.each([
    ['shot', 'image/png', 'shot.png'],
    ['shot.jpeg', 'image/png', 'shot.jpeg'],
    ['', 'video/webm', 'attachment.webm'],
    ['  clip ', 'video/mp4', 'clip.mp4'],
    ['report.tar.gz', 'image/gif', 'report.tar.gz'],
    ['name.toolong', 'image/jpeg', 'name.toolong.jpg'],
    ['file', 'application/octet-stream', 'file'],
  ])('%s as %s', (name, mime, expected) => {
    expect(downloadName(name, mime)).toBe(expected)
  })
})
