import { createCipheriv, createECDH, createHmac, createPrivateKey, randomBytes, sign, type KeyObject } from 'node:crypto'

// Web Push delivery: payload encryption (aes128gcm, RFC 8291) and VAPID sign-in (RFC 8292).

export interface VapidKeys {
  /** Uncompressed P-256 point, URL-safe Base64: the `public_key` browsers subscribe with. */
  publicKey: string
  privateKey: Buffer
}

export function newVapidKeys(): VapidKeys {
  const ecdh = createECDH('prime256v1')
  ecdh.generateKeys()
  return { publicKey: ecdh.getPublicKey().toString('base64url'), privateKey: ecdh.getPrivateKey() }
}

function signingKey(keys: VapidKeys): KeyObject {
  const pub = Buffer.from(keys.publicKey, 'base64url')
  return createPrivateKey({
    key: {
      kty: 'EC',
      crv: 'P-256',
      x: pub.subarray(1, 33).toString('base64url'),
      y: pub.subarray(33, 65).toString('base64url'),
      d: keys.privateKey.toString('base64url'),
    },
    format: 'jwk',
  })
}

const hmac = (key: Buffer, data: Buffer) => createHmac('sha256', key).update(data).digest()

/** The encrypted body for one subscription. */
export function encryptPayload(plaintext: Buffer, p256dh: string, auth: string, salt = randomBytes(16)): Buffer {
  const uaPublic = Buffer.from(p256dh, 'base64url')
  const authSecret = Buffer.from(auth, 'base64url')
  if (uaPublic.length !== 65 || uaPublic[0] !== 4) throw new Error('bad p256dh key')
  if (authSecret.length < 16) throw new Error('bad auth secret')
  const as = createECDH('prime256v1')
  as.generateKeys()
  const asPublic = as.getPublicKey()
  const shared = as.computeSecret(uaPublic)
  const ikm = hmac(
    hmac(authSecret, shared),
    Buffer.concat([Buffer.from('WebPush: info\0'), uaPublic, asPublic, Buffer.from([1])]),
  )
  const prk = hmac(salt, ikm)
  const cek = hmac(prk, Buffer.from('Content-Encoding: aes128gcm\0\x01')).subarray(0, 16)
  const nonce = hmac(prk, Buffer.from('Content-Encoding: nonce\0\x01')).subarray(0, 12)
  const cipher = createCipheriv('aes-128-gcm', cek, nonce)
  const body = Buffer.concat([cipher.update(Buffer.concat([plaintext, Buffer.from([2])])), cipher.final(), cipher.getAuthTag()])
  const rs = Buffer.alloc(4)
  rs.writeUInt32BE(4096)
  return Buffer.concat([salt, rs, Buffer.from([asPublic.length]), asPublic, body])
}

export function vapidHeader(keys: VapidKeys, endpoint: string, nowMs: number): string {
  const enc = (v: object) => Buffer.from(JSON.stringify(v)).toString('base64url')
  const unsigned = `${enc({ typ: 'JWT', alg: 'ES256' })}.${enc({ aud: new URL(endpoint).origin, exp: Math.floor(nowMs / 1000) + 12 * 3600, sub: 'mailto:devserver@quillbank.invalid' })}`
  const sig = sign('sha256', Buffer.from(unsigned), { key: signingKey(keys), dsaEncoding: 'ieee-p1363' }).toString('base64url')
  return `vapid t=${unsigned}.${sig}, k=${keys.publicKey}`
}

export type PushOutcome = 'sent' | 'gone' | 'failed'

/** One delivery. A 404 or 410 from the push service means the subscription is dead. */
export async function deliver(
  keys: VapidKeys,
  sub: { endpoint: string; p256dh: string; auth: string },
  payload: object,
  nowMs: number,
): Promise<PushOutcome> {
  try {
    const res = await fetch(sub.endpoint, {
      method: 'POST',
      headers: {
        'Content-Encoding': 'aes128gcm',
        'Content-Type': 'application/octet-stream',
        TTL: '60',
        Urgency: 'normal',
        Authorization: vapidHeader(keys, sub.endpoint, nowMs),
      },
      body: encryptPayload(Buffer.from(JSON.stringify(payload)), sub.p256dh, sub.auth),
      signal: AbortSignal.timeout(5000),
      redirect: 'error',
    })
    await res.arrayBuffer().catch(() => undefined)
    if (res.status === 404 || res.status === 410) return 'gone'
    return res.ok ? 'sent' : 'failed'
  } catch {
    return 'failed'
  }
}
