// Saved filter views of the issue lists, per user; a shared one is seen by the whole company.
export interface SavedViewRec {
  id: string
  company_id: string
  owner_id: string
  name: string
  scope: 'all' | 'project'
  /** The project id for scope `project`; null for `all`. */
  scope_id: string | null
  query: Record<string, string>
  shared: boolean
  created_at: string
}

export interface ViewsState {
  saved_views: SavedViewRec[]
}

export const viewsState = (): ViewsState => ({ saved_views: [] })
