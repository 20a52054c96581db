// The composer's toolbar edits and upload placeholders as plain functions of the text and its selection.

export interface Edit {
  text: string
  start: number
  end: number
}

export type LineFormat = 'h1' | 'h2' | 'h3' | 'quote' | 'bullets' | 'numbers' | 'tasks'
export type WrapFormat = 'bold' | 'italic' | 'strike'
export type ToolbarAction = LineFormat | WrapFormat | 'code' | 'link' | 'table'

const LINE_PREFIX: Record<Exclude<LineFormat, 'numbers'>, string> = {
  h1: '# ',
  h2: '## ',
  h3: '### ',
  quote: '> ',
  bullets: '- ',
  tasks: '- [ ] ',
}
const WRAP: Record<WrapFormat, { mark: string; placeholder: string }> = {
  bold: { mark: '**', placeholder: 'bold' },
  italic: { mark: '*', placeholder: 'italic' },
  strike: { mark: '~~', placeholder: 'text' },
}

/** Prefixes every line the selection touches; a selection ending right after a line break leaves the next line alone. */
export function prefixLines(text: string, start: number, end: number, format: LineFormat): Edit {
  const blockStart = text.lastIndexOf('\n', start - 1) + 1
  const last = end > start && text[end - 1] === '\n' ? end - 1 : end
  const nl = text.indexOf('\n', last)
  const blockEnd = nl === -1 ? text.length : nl
  const prefix = (i: number) => (format === 'numbers' ? `${i + 1}. ` : LINE_PREFIX[format])
  const block = text
    .slice(blockStart, blockEnd)
    .split('\n')
    .map((line, i) => prefix(i) + line)
    .join('\n')
  return {
    text: text.slice(0, blockStart) + block + text.slice(blockEnd),
    start: start + prefix(0).length,
    end: blockStart + block.length,
  }
}

function replace(text: string, start: number, end: number, insert: string, selStart: number, selEnd: number): Edit {
  return { text: text.slice(0, start) + insert + text.slice(end), start: start + selStart, end: start + selEnd }
}

export function wrapSelection(text: string, start: number, end: number, format: WrapFormat): Edit {
  const { mark, placeholder } = WRAP[format]
  const inner = text.slice(start, end) || placeholder
  return replace(text, start, end, mark + inner + mark, mark.length, mark.length + inner.length)
}

export function codeSelection(text: string, start: number, end: number): Edit {
  const inner = text.slice(start, end) || 'code'
  if (!inner.includes('\n')) return replace(text, start, end, '`' + inner + '`', 1, 1 + inner.length)
  return replace(text, start, end, '```\n' + inner + '\n```', 4, 4 + inner.length)
}

export function linkSelection(text: string, start: number, end: number): Edit {
  const inner = text.slice(start, end) || 'text'
  const at = inner.length + 3
  return replace(text, start, end, `[${inner}](url)`, at, at + 3)
}

export const TABLE = '| Column | Column |\n| --- | --- |\n| Cell | Cell |\n'

/** A table at the cursor, on a line of its own; the selected text is kept after it. */
export function insertTable(text: string, start: number): Edit {
  const lead = start > 0 && text[start - 1] !== '\n' ? '\n' : ''
  return replace(text, start, start, lead + TABLE, lead.length, lead.length + TABLE.length - 1)
}

export function applyToolbar(action: ToolbarAction, text: string, start: number, end: number): Edit {
  switch (action) {
    case 'bold':
    case 'italic':
    case 'strike':
      return wrapSelection(text, start, end, action)
    case 'code':
      return codeSelection(text, start, end)
    case 'link':
      return linkSelection(text, start, end)
    case 'table':
      return insertTable(text, start)
    default:
      return prefixLines(text, start, end, action)
  }
}

// --- attachments ---

export const ACCEPTED_TYPES = ['image/png', 'image/jpeg', 'image/gif', 'image/webp', 'video/mp4', 'video/webm'] as const
export const MAX_UPLOAD_BYTES = 26_214_400

/** Backslashes and square brackets would end the reference text early. */
export const escapeName = (name: string) => name.replace(/[\\[\]]/g, '\\$&')

export const uploadPlaceholder = (name: string, k: number) => `![Uploading ${escapeName(name)}… #${k}]()`
export const imageReference = (name: string, url: string) => `![${escapeName(name)}](${url})`

/** Why a file is refused before any request, or nothing. */
export function refusal(file: { name: string; type: string; size: number }): string | undefined {
  if (!(ACCEPTED_TYPES as readonly string[]).includes(file.type)) return `${file.name} is not a supported type`
  if (file.size > MAX_UPLOAD_BYTES) return `${file.name} is over 25 MB`
  return undefined
}

/** Files to upload from a paste: none when the clipboard also carries text, which is pasted as usual. */
export function pastedFiles(data: Pick<DataTransfer, 'types' | 'files'> | null | undefined): File[] {
  if (!data) return []
  const types = Array.from(data.types ?? [])
  if (types.includes('text/plain') || types.includes('text/html')) return []
  return Array.from(data.files ?? [])
}

/** Swaps the first occurrence of a placeholder; a placeholder the user deleted stays deleted. */
export function replacePlaceholder(text: string, placeholder: string, replacement: string): string {
  const at = text.indexOf(placeholder)
  return at === -1 ? text : text.slice(0, at) + replacement + text.slice(at + placeholder.length)
}

// --- the viewer's file name ---

const EXTENSIONS: Record<string, string> = {
  'image/png': '.png',
  'image/jpeg': '.jpg',
  'image/gif': '.gif',
  'image/webp': '.webp',
  'video/mp4': '.mp4',
  'video/webm': '.webm',
}

/** The saved file's name: the given one or "attachment", with an extension from the type when it has none. */
export function downloadName(name: string | null | undefined, mime: string): string {
  const base = (name ?? '').trim() || 'attachment'
  if (/\.\w{1,5}$/.test(base)) return base
  return base + (EXTENSIONS[mime.split(';')[0].trim().toLowerCase()] ?? '')
}
