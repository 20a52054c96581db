// Saved filter views of the issue lists.
import { $api } from './client'
import type { Envelope, SavedView, SavedViewBody } from '@quillbank/contract'

export const viewsApi = {
  listViews: (signal?: AbortSignal) => $api<Envelope<SavedView[]>>('/views', { signal }),
  createView: (body: SavedViewBody) => $api<Envelope<SavedView>>('/views', { method: 'POST', body }),
  updateView: (id: string, body: Partial<Pick<SavedViewBody, 'name' | 'shared' | 'query'>>) =>
    $api<Envelope<SavedView>>(`/views/${encodeURIComponent(id)}`, { method: 'PATCH', body }),
  deleteView: (id: string) => $api<Envelope<unknown>>(`/views/${encodeURIComponent(id)}`, { method: 'DELETE' }),
}
