// Attachment files downloaded once per repo and id for the whole app; a failure is forgotten so it can be tried again.
import { api } from '@/api'

export interface AttachmentFile {
  url: string
  video: boolean
}

const files = new Map<string, Promise<AttachmentFile>>()

export function loadAttachment(repoId: string, attachmentId: string): Promise<AttachmentFile> {
  const key = `${repoId}/${attachmentId}`
  let found = files.get(key)
  if (!found) {
    found = api.markdown.getAttachment(repoId, attachmentId).then((blob) => ({
      url: URL.createObjectURL(blob),
      video: (blob.type || '').startsWith('video/'),
    }))
    files.set(key, found)
    found.catch(() => {
      if (files.get(key) === found) files.delete(key)
    })
  }
  return found
}

/** Tests start from an empty cache. */
export function forgetAttachments() {
  files.clear()
}
