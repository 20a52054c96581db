// The saved views of one list, and the writes on them; the list is reloaded after each write.
import { computed, toValue, type MaybeRefOrGetter } from 'vue'
import type { SavedView, SavedViewBody } from '@quillbank/contract'
import { useKeyedQuery } from '@/shared/composables/useKeyedQuery'
import { api } from '@/api'
import { issueListKeys } from '../queries'
import { visibleViews } from '../filters'

export function useSavedViews(scope: MaybeRefOrGetter<SavedView['scope']>, scopeId: MaybeRefOrGetter<string>) {
  const query = useKeyedQuery<SavedView[]>(
    () => issueListKeys.views(toValue(scope), toValue(scopeId)),
    async ({ signal }) => (await api.views.listViews(signal)).data ?? [],
    { default: () => [] },
  )
  const views = computed(() => visibleViews(query.data.value, toValue(scope), toValue(scopeId)))

  async function after<T>(p: Promise<T>): Promise<T> {
    const v = await p
    await query.refresh()
    return v
  }
  return {
    query,
    views,
    create: (body: Omit<SavedViewBody, 'scope' | 'scope_id'>) =>
      after(
        api.views.createView({ ...body, scope: toValue(scope), scope_id: toValue(scope) === 'all' ? null : toValue(scopeId) }),
      ),
    rename: (view: SavedView, name: string) => after(api.views.updateView(view.id, { name })),
    setShared: (view: SavedView, shared: boolean) => after(api.views.updateView(view.id, { shared })),
    remove: (view: SavedView) => after(api.views.deleteView(view.id)),
  }
}
