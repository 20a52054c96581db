// Mail and telephone links from what the server sends: only plain addresses and numbers become links.

const EMAIL = /^[^\s@<>"'()]+@[^\s@<>"'()]+\.[^\s@<>"'()]+$/
const PHONE = /^\+?[0-9 ().-]{3,}$/

export function mailHref(email: string | null | undefined): string | undefined {
  const v = (email ?? '').trim()
  return EMAIL.test(v) ? `mailto:${encodeURIComponent(v).replace(/%40/g, '@')}` : undefined
}

export function telHref(phone: string | null | undefined): string | undefined {
  const v = (phone ?? '').trim()
  return PHONE.test(v) ? `tel:${v.replace(/[^0-9+]/g, '')}` : undefined
}
