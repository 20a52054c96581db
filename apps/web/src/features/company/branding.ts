// Branding decisions: the accent colour and the logo files.

export const DEFAULT_ACCENT = '#b8860b'
export const ACCENT_MAX = 7
export const ACCENT_INVALID_TEXT = 'Enter a hex colour like #7b5df9.'

export const LOGO_TYPES = ['image/png', 'image/jpeg', 'image/webp', 'image/svg+xml'] as const
export const LOGO_MAX_BYTES = 524_288
export const LOGO_TOO_BIG_TEXT = 'That file is over 512 KB. Choose a smaller logo.'

const HEX = /^#[0-9a-f]{6}$/i

export function isHexColour(text: string): boolean {
  return HEX.test(text)
}

/** The message under the field, or empty: an empty text is valid (it means the default). */
export function accentProblem(text: string): string {
  return text === '' || isHexColour(text) ? '' : ACCENT_INVALID_TEXT
}

/** What the colour picker shows: the typed colour while it is valid, else the default gold. */
export function pickerColour(text: string): string {
  return isHexColour(text) ? text.toLowerCase() : DEFAULT_ACCENT
}

export function canSaveAccent(text: string, stored: string, busy: boolean): boolean {
  return !busy && accentProblem(text) === '' && text.toLowerCase() !== stored.toLowerCase()
}

/** Whether a chosen file may be uploaded, else the text to show. Size first: that is what people get wrong. */
export function logoProblem(file: Pick<File, 'size'>): string {
  return file.size > LOGO_MAX_BYTES ? LOGO_TOO_BIG_TEXT : ''
}

export type LogoKind = 'logo' | 'cover'

export const LOGO_TOASTS: Record<LogoKind, { updated: string; removed: string }> = {
  logo: { updated: 'Logo updated', removed: 'Logo removed' },
  cover: { updated: 'Cover logo updated', removed: 'Cover logo removed' },
}
