import { randomBytes, scryptSync, timingSafeEqual } from 'node:crypto'

const N = 16384
const cache = new Map<string, string>()

export function hashPassword(password: string): string {
  const salt = randomBytes(16)
  const key = scryptSync(password, salt, 32, { N })
  return `scrypt$${N}$${salt.toString('base64')}$${key.toString('base64')}`
}

/** Seeded accounts share a few passwords; hash each once per process so resets stay fast. */
export function seedHash(label: string, password: string): string {
  const k = `${label}\0${password}`
  let h = cache.get(k)
  if (!h) {
    h = hashPassword(password)
    cache.set(k, h)
  }
  return h
}

export function verifyPassword(password: string, stored: string): boolean {
  const [scheme, n, salt, key] = stored.split('$')
  if (scheme !== 'scrypt' || !salt || !key) return false
  const want = Buffer.from(key, 'base64')
  const got = scryptSync(password, Buffer.from(salt, 'base64'), want.length, { N: Number(n) })
  return timingSafeEqual(want, got)
}

const SPECIAL = `!@#$%^&*()_+-=[]{};':"\\|,.<>/?`

/** The rules every newly chosen password meets; the text names the first one broken. */
export function passwordProblem(pw: string): string | null {
  const len = [...pw].length
  if (len < 6 || len > 100) return 'The password must be 6-100 characters long.'
  if (![...pw].every((ch) => /[A-Za-z0-9]/.test(ch) || SPECIAL.includes(ch)))
    return 'The password contains an unsupported character.'
  if (!/[A-Z]/.test(pw)) return 'The password needs an uppercase letter.'
  if (!/[0-9]/.test(pw)) return 'The password needs a number.'
  if (![...pw].some((ch) => SPECIAL.includes(ch))) return 'The password needs a special character.'
  return null
}
