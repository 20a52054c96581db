// Rendering, uploads and downloads of issue markdown and its attachments.
import { $api } from './client'
import type { Envelope, RenderedMarkdown, UploadedAttachment } from '@quillbank/contract'

const repoPath = (repoId: string) => `/project-repos/${encodeURIComponent(repoId)}`

export const markdownApi = {
  renderMarkdown: (repoId: string, texts: string[], signal?: AbortSignal) =>
    $api<Envelope<RenderedMarkdown>>(`${repoPath(repoId)}/markdown`, { method: 'POST', body: { texts }, signal }),
  uploadIssueAttachment: (repoId: string, number: number, file: File) => {
    const form = new FormData()
    form.append('file', file, file.name)
    return $api<Envelope<UploadedAttachment>>(`${repoPath(repoId)}/issues/${number}/attachments`, { method: 'POST', body: form })
  },
  getAttachment: (repoId: string, attachmentId: string, signal?: AbortSignal) =>
    $api<Blob>(`${repoPath(repoId)}/attachments/${encodeURIComponent(attachmentId)}`, { responseType: 'blob', signal }),
}
