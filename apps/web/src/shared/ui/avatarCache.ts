// Pictures that need the sign-in: loaded once per address through the API client and kept for the page's life.
import { $api } from '@/api/client'
import { runtimeConfig } from '@/platform/config'

export type AvatarSource = { kind: 'direct'; url: string } | { kind: 'api'; path: string } | { kind: 'none' }

function pageHref(): string {
  return typeof window !== 'undefined' ? window.location.href : 'http://localhost/'
}

/**
 * Where a picture comes from: an http(s) address on another origin is shown directly; the API's own origin or a
 * relative path is loaded through the API client, with the API's base path removed.
 */
export function avatarSource(
  address: string | null | undefined,
  baseUrl = runtimeConfig.baseUrl,
  here = pageHref(),
): AvatarSource {
  const a = (address ?? '').trim()
  if (a === '') return { kind: 'none' }
  let api: URL
  try {
    api = new URL(baseUrl, here)
  } catch {
    return { kind: 'none' }
  }
  const absolute = /^https?:\/\//i.test(a)
  if (absolute) {
    let target: URL
    try {
      target = new URL(a)
    } catch {
      return { kind: 'none' }
    }
    if (target.origin !== api.origin) return { kind: 'direct', url: target.href }
    return { kind: 'api', path: stripBase(target.pathname, api.pathname) + target.search }
  }
  // Any other scheme (javascript:, data:, …) is not a picture address we load.
  if (/^[a-z][a-z0-9+.-]*:/i.test(a)) return { kind: 'none' }
  const rel = new URL(a.startsWith('/') ? a : '/' + a, api.origin)
  return { kind: 'api', path: stripBase(rel.pathname, api.pathname) + rel.search }
}

function stripBase(path: string, base: string): string {
  const b = base.replace(/\/+$/, '')
  if (b && (path === b || path.startsWith(b + '/'))) return path.slice(b.length) || '/'
  return path
}

const loaded = new Map<string, Promise<string>>()
const settled = new Map<string, string>()

export type Fetcher = (path: string) => Promise<Blob>
const defaultFetcher: Fetcher = (path) => $api<Blob>(path, { responseType: 'blob' })

/** One load per path, shared by every avatar that shows it; a failed load is forgotten so it can be tried again. */
export function loadAuthenticatedImage(path: string, fetcher: Fetcher = defaultFetcher): Promise<string> {
  let p = loaded.get(path)
  if (!p) {
    p = fetcher(path).then((blob) => {
      const url = URL.createObjectURL(blob)
      settled.set(path, url)
      return url
    })
    p.catch(() => {
      loaded.delete(path)
    })
    loaded.set(path, p)
  }
  return p
}

export function cachedImage(path: string): string | undefined {
  return settled.get(path)
}

export function isImageRequested(path: string): boolean {
  return loaded.has(path)
}

/** Tests start with an empty cache. */
export function forgetImages() {
  loaded.clear()
  settled.clear()
}

/** The first letters of the first and the last word, upper-cased; "?" without a name. */
export function initialsOf(name: string | null | undefined): string {
  const words = (name ?? '').trim().split(/\s+/u).filter(Boolean)
  if (words.length === 0) return '?'
  const first = Array.from(words[0])[0] ?? ''
  const last = words.length > 1 ? (Array.from(words[words.length - 1])[0] ?? '') : ''
  return (first + last).toUpperCase() || '?'
}

export const AVATAR_SIZES = { sm: 24, md: 32, lg: 40 } as const
export type AvatarSize = keyof typeof AVATAR_SIZES | number

export function avatarPixels(size: AvatarSize | undefined): number {
  if (typeof size === 'number' && Number.isFinite(size) && size > 0) return size
  return AVATAR_SIZES[(size as keyof typeof AVATAR_SIZES) ?? 'md'] ?? AVATAR_SIZES.md
}
