// The user's Gitea connection as the server reports it.
import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { api } from '@/api'
import { statusOf } from '@/api/client'
import type { GiteaConnection } from '@quillbank/contract'

export const useGiteaStore = defineStore('gitea', () => {
  const gitea = ref<GiteaConnection | null>(null)
  const giteaNotConfigured = ref(false)
  const giteaLoaded = ref(false)
  const giteaConnected = computed(() => gitea.value?.connected === true)

  async function fetchGitea(): Promise<void> {
    try {
      const reply = await api.gitea.connection()
      gitea.value = reply.data
      giteaNotConfigured.value = false
    } catch (e) {
      gitea.value = null
      giteaNotConfigured.value = statusOf(e) === 503
    } finally {
      giteaLoaded.value = true
    }
  }

  function reset() {
    gitea.value = null
    giteaNotConfigured.value = false
    giteaLoaded.value = false
  }

  return { gitea, giteaNotConfigured, giteaLoaded, giteaConnected, fetchGitea, reset }
})
