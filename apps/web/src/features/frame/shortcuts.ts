// Which key presses the frame answers. Pure, so the rules are tested without a page.

export interface KeyInput {
  key: string
  metaKey: boolean
  ctrlKey: boolean
  altKey: boolean
  shiftKey: boolean
}

export interface ShortcutContext {
  apple: boolean
  desktop: boolean
  mac: boolean
  settingsWindow: boolean
  wide: boolean
  typing: boolean
}

export type FrameShortcut = 'palette' | 'sidebar' | 'settings' | null

export function frameShortcut(e: KeyInput, ctx: ShortcutContext): FrameShortcut {
  const key = e.key.toLowerCase()
  if (key === 'k' && (e.metaKey || e.ctrlKey) && !e.altKey) return 'palette'
  if (key === 's' && !e.altKey && !e.shiftKey && !ctx.settingsWindow && ctx.wide && !ctx.typing) {
    const mod = ctx.apple ? e.metaKey && !e.ctrlKey : e.ctrlKey && !e.metaKey
    if (mod) return 'sidebar'
  }
  if (
    e.key === ',' &&
    e.ctrlKey &&
    !e.metaKey &&
    !e.altKey &&
    !e.shiftKey &&
    ctx.desktop &&
    !ctx.mac &&
    !ctx.settingsWindow &&
    !ctx.typing
  ) {
    return 'settings'
  }
  return null
}

/** Typing into a field, a select or editable text. */
export function isTypingTarget(el: EventTarget | null): boolean {
  const node = el as HTMLElement | null
  if (!node || typeof node.closest !== 'function') return false
  if (node.isContentEditable) return true
  return !!node.closest('input, textarea, select, [contenteditable=""], [contenteditable="true"]')
}
