// The two "recent" lists: pages and issues the user opened, and the projects they opened. Per user, newest first.
import { computed, ref, type Ref } from 'vue'
import { useAuthStore } from '@/features/session'

export interface RecentItem {
  key: string
  kind: 'page' | 'issue'
  title: string
  subtitle: string
  to: string
  at: number
}

export const RECENT_LIMIT = 8
export const recentItemsKey = (userId: string) => `qx:recent:${userId}`
export const recentProjectsKey = (userId: string) => `quillbank:recent-projects:${userId}`

const lists = new Map<string, Ref<unknown[]>>()

function readList(key: string): unknown[] {
  try {
    const raw = window.localStorage.getItem(key)
    const parsed = raw ? (JSON.parse(raw) as unknown) : []
    return Array.isArray(parsed) ? parsed : []
  } catch {
    return []
  }
}

function listFor(key: string): Ref<unknown[]> {
  let list = lists.get(key)
  if (!list) lists.set(key, (list = ref(readList(key))))
  return list
}

function write(key: string, value: unknown[]) {
  listFor(key).value = value
  try {
    window.localStorage.setItem(key, JSON.stringify(value))
  } catch {
    // kept in memory for this page
  }
}

const isItem = (v: unknown): v is RecentItem =>
  !!v && typeof v === 'object' && typeof (v as RecentItem).key === 'string' && typeof (v as RecentItem).to === 'string'

/** Puts the entry first, dropping any older one with the same key, and keeps at most eight. */
export function withRecentItem(list: readonly RecentItem[], entry: RecentItem): RecentItem[] {
  return [entry, ...list.filter((e) => e.key !== entry.key)].slice(0, RECENT_LIMIT)
}

/** Puts the id first; an id that is already first changes nothing. */
export function withRecentProject(list: readonly string[], id: string): string[] {
  if (list[0] === id) return list as string[]
  return [id, ...list.filter((x) => x !== id)].slice(0, RECENT_LIMIT)
}

export function useRecent(userId?: () => string | null | undefined) {
  const auth = useAuthStore()
  const uid = () => (userId ? userId() : auth.user?.id) ?? null
  const items = computed<RecentItem[]>(() => {
    const id = uid()
    return id ? listFor(recentItemsKey(id)).value.filter(isItem) : []
  })
  function record(entry: Omit<RecentItem, 'at'> & { at?: number }) {
    const id = uid()
    if (!id) return
    write(recentItemsKey(id), withRecentItem(items.value, { ...entry, at: entry.at ?? Date.now() }))
  }
  function remove(key: string) {
    const id = uid()
    if (id)
      write(
        recentItemsKey(id),
        items.value.filter((e) => e.key !== key),
      )
  }
  function clear() {
    const id = uid()
    if (id) write(recentItemsKey(id), [])
  }
  return { items, record, remove, clear }
}

export function useRecentProjects(userId?: () => string | null | undefined) {
  const auth = useAuthStore()
  const uid = () => (userId ? userId() : auth.user?.id) ?? null
  const ids = computed<string[]>(() => {
    const id = uid()
    return id ? listFor(recentProjectsKey(id)).value.filter((x): x is string => typeof x === 'string') : []
  })
  function record(projectId: string) {
    const id = uid()
    if (!id) return
    const next = withRecentProject(ids.value, projectId)
    if (next !== ids.value) write(recentProjectsKey(id), next)
  }
  return { ids, record }
}

/** Tests start from what storage holds. */
export function forgetRecentLists() {
  lists.clear()
}
