export const APP_NAME = 'Quillbank'

/** "<title> · Quillbank", or just the name for an empty title or the name itself. */
export function formatPageTitle(title: string | null | undefined): string {
  const t = (title ?? '').trim()
  return t === '' || t === APP_NAME ? APP_NAME : `${t} · ${APP_NAME}`
}
