// The rules of the tag input: which typed texts become tags.

export const TAG_LIMIT = 50
export const TAG_MAX_LENGTH = 100

/** A typed name as a tag: trimmed, without a leading "@". */
export function cleanTag(text: string): string {
  return text.trim().replace(/^@/, '').trim()
}

/**
 * The list after adding `text`: the same list (by identity) when nothing is added, which is the case for
 * empty texts, names already present in any letter case, and additions beyond the limit.
 */
export function addTag(tags: readonly string[], text: string, limit = TAG_LIMIT): readonly string[] {
  const tag = cleanTag(text).slice(0, TAG_MAX_LENGTH)
  if (tag === '' || tags.length >= limit) return tags
  const lower = tag.toLowerCase()
  if (tags.some((t) => t.toLowerCase() === lower)) return tags
  return [...tags, tag]
}

/** Adds every part of a text split at commas (a paste, or a typed ","), in order. */
export function addTags(tags: readonly string[], text: string, limit = TAG_LIMIT): readonly string[] {
  return text.split(',').reduce<readonly string[]>((list, part) => addTag(list, part, limit), tags)
}

export function removeTag(tags: readonly string[], index: number): string[] {
  return tags.filter((_, i) => i !== index)
}

export function sameTags(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((t, i) => t === b[i])
}
