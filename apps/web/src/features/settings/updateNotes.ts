// Release notes arrive as one text (the shell's feed) or as a list of releases (the web client's manifest).
import type { LiveUIRelease } from '@/platform'

export type NoteBlock = { kind: 'list'; items: string[] } | { kind: 'paragraph'; text: string }

/** Lines beginning with "- " are list items (neighbours share one list); other lines are paragraphs. */
export function noteBlocks(text: string): NoteBlock[] {
  const blocks: NoteBlock[] = []
  for (const raw of text.split(/\r\n|\r|\n/)) {
    const line = raw.trim()
    if (line === '') continue
    if (raw.trimStart().startsWith('- ')) {
      const item = raw.trimStart().slice(2).trim()
      const last = blocks.at(-1)
      if (last?.kind === 'list') last.items.push(item)
      else blocks.push({ kind: 'list', items: [item] })
    } else blocks.push({ kind: 'paragraph', text: line })
  }
  return blocks
}

export interface ShownRelease {
  version: string
  notes: string[]
  /** Headed by its version only when more than one release is shown. */
  heading: boolean
}

export function shownReleases(releases: readonly LiveUIRelease[]): ShownRelease[] {
  const kept = releases.filter((r) => Array.isArray(r.notes) && r.notes.some((n) => typeof n === 'string' && n.trim() !== ''))
  return kept.map((r) => ({ version: r.version, notes: r.notes.filter((n) => n.trim() !== ''), heading: kept.length > 1 }))
}
