import { crc32, deflateSync } from 'node:zlib'
import type { Context } from 'hono'
import { HttpError, bad } from './http.ts'

/** A stored picture (avatar, logo). */
export interface Blob {
  type: string
  /** Base64. */
  data: string
}

export type ImageType = 'image/png' | 'image/jpeg' | 'image/gif' | 'image/webp' | 'image/svg+xml'

/** The type by the file's first bytes; the name or the sender's type are not trusted. */
export function sniffImage(bytes: Uint8Array): ImageType | null {
  const b = Buffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength)
  if (b.length >= 8 && b.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]))) return 'image/png'
  if (b.length >= 3 && b[0] === 0xff && b[1] === 0xd8 && b[2] === 0xff) return 'image/jpeg'
  if (b.length >= 6 && (b.subarray(0, 6).toString('latin1') === 'GIF87a' || b.subarray(0, 6).toString('latin1') === 'GIF89a'))
    return 'image/gif'
  if (b.length >= 12 && b.subarray(0, 4).toString('latin1') === 'RIFF' && b.subarray(8, 12).toString('latin1') === 'WEBP')
    return 'image/webp'
  const head = b
    .subarray(0, 1024)
    .toString('utf8')
    .replace(/^\uFEFF/, '')
    .trimStart()
  if (/^(<\?xml[^>]*>\s*)?(<!--[\s\S]*?-->\s*)*(<!DOCTYPE svg[^>]*>\s*)?<svg[\s>]/i.test(head)) return 'image/svg+xml'
  return null
}

function chunk(type: string, data: Buffer): Buffer {
  const len = Buffer.alloc(4)
  len.writeUInt32BE(data.length)
  const td = Buffer.concat([Buffer.from(type, 'latin1'), data])
  const crc = Buffer.alloc(4)
  crc.writeUInt32BE(crc32(td) >>> 0)
  return Buffer.concat([len, td, crc])
}

/** A small round picture in one colour on a transparent ground (seeded avatars). */
export function circlePng(size: number, rgb: [number, number, number]): Buffer {
  const rows: Buffer[] = []
  const r = size / 2
  for (let y = 0; y < size; y++) {
    const row = Buffer.alloc(1 + size * 4)
    for (let x = 0; x < size; x++) {
      const inside = (x + 0.5 - r) ** 2 + (y + 0.5 - r) ** 2 <= r * r
      const shade = 1 - (0.25 * y) / size
      row.set([Math.round(rgb[0] * shade), Math.round(rgb[1] * shade), Math.round(rgb[2] * shade), inside ? 255 : 0], 1 + x * 4)
    }
    rows.push(row)
  }
  const ihdr = Buffer.alloc(13)
  ihdr.writeUInt32BE(size, 0)
  ihdr.writeUInt32BE(size, 4)
  ihdr.set([8, 6, 0, 0, 0], 8)
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ])
}

/** Image bytes as a reply; SVG is kept from running anything when opened directly. */
export function imageReply(c: Context, blob: Blob) {
  c.header('Content-Type', blob.type)
  c.header('Cache-Control', 'private, max-age=0, must-revalidate')
  c.header('X-Content-Type-Options', 'nosniff')
  c.header('Content-Security-Policy', "default-src 'none'; style-src 'unsafe-inline'; sandbox")
  return c.body(Buffer.from(blob.data, 'base64'))
}

/** The multipart `file` field as an image of an allowed type and size. */
export async function uploadedImage(c: Context, allowed: string[], maxBytes: number, tooBig: string): Promise<Blob> {
  const type = c.req.header('content-type') ?? ''
  if (!type.toLowerCase().startsWith('multipart/form-data'))
    throw bad('Send the file as multipart form data in the field "file".', 'bad_request')
  const form = await c.req.parseBody()
  const file = form['file']
  if (!(file instanceof File)) throw bad('file: Choose a file to upload.')
  if (file.size > maxBytes) throw new HttpError(413, 'file_too_large', tooBig)
  const bytes = new Uint8Array(await file.arrayBuffer())
  const kind = sniffImage(bytes)
  if (!kind || !allowed.includes(kind)) throw new HttpError(415, 'unsupported_file_type', 'That file type is not supported.')
  return { type: kind, data: Buffer.from(bytes).toString('base64') }
}
