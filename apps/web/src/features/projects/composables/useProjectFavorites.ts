// The user's favourite projects: loaded once per user and company, toggled optimistically.
import { effectScope, ref, watch } from 'vue'
import { toast } from 'vue-sonner'
import { errorMessage, useApi } from '@/api'
import { useAuthStore } from '@/features/session'
import { useCompanyStore } from '@/features/session'

const ids = ref<string[]>([])
let loadedFor: string | null = null
let loading: Promise<void> | null = null
let watching = false

function pairOf(userId: string | undefined, companyId: string | null): string | null {
  return userId ? `${userId}:${companyId ?? ''}` : null
}

export function useProjectFavorites() {
  const auth = useAuthStore()
  const company = useCompanyStore()
  const api = useApi()

  function ensure() {
    const pair = pairOf(auth.user?.id, company.activeId)
    if (!pair || !auth.can('projects.read')) return
    if (loadedFor === pair) return
    loadedFor = pair
    ids.value = []
    const mine = api.projects.favorites().then(
      (reply) => {
        // An answer for an older user or company is dropped.
        if (loadedFor !== pair) return
        ids.value = Array.isArray(reply?.data?.project_ids) ? [...reply.data.project_ids] : []
      },
      () => {
        if (loadedFor === pair) loadedFor = null
      },
    )
    loading = mine.finally(() => {
      if (loading === mine) loading = null
    })
  }

  if (!watching) {
    watching = true
    // Lives with the module, not with the first component that asked.
    effectScope(true).run(() =>
      watch(
        () => pairOf(auth.user?.id, company.activeId),
        (pair) => {
          if (pair !== loadedFor) {
            loadedFor = null
            ids.value = []
            ensure()
          }
        },
      ),
    )
  }
  ensure()

  const isFavorite = (id: string) => ids.value.includes(id)

  async function toggle(id: string) {
    const adding = !isFavorite(id)
    ids.value = adding ? [...ids.value, id] : ids.value.filter((x) => x !== id)
    try {
      if (adding) await api.projects.favorite(id)
      else await api.projects.unfavorite(id)
    } catch (e) {
      ids.value = adding ? ids.value.filter((x) => x !== id) : [...ids.value, id]
      toast.error(adding ? 'Could not add favourite' : 'Could not remove favourite', { description: errorMessage(e) })
    }
  }

  return { ids, isFavorite, toggle, ensure }
}
