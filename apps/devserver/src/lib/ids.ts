import { createHash, randomBytes, randomUUID } from 'node:crypto'

/** A stable UUID-shaped id derived from a name, so seeded records keep their ids across resets and restarts. */
export function sid(name: string): string {
  const h = createHash('sha256').update(`quillbank-seed:${name}`).digest('hex')
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-4${h.slice(13, 16)}-a${h.slice(17, 20)}-${h.slice(20, 32)}`
}

export function newId(): string {
  return randomUUID()
}

/** An opaque secret with a readable prefix (`qba_`, `qbr_`, ...). */
export function newToken(prefix: string): string {
  return prefix + randomBytes(32).toString('base64url')
}

/** Secrets are kept only as digests. */
export function digest(secret: string): string {
  return createHash('sha256').update(secret).digest('hex')
}
