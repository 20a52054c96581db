// Which company the user works in. The choice is remembered per user; every request carries its id.
import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { api } from '@/api'
import type { Company } from '@quillbank/contract'
import { emitAppEvent } from '@/platform'
import { readJson, writeJson } from '@/platform/storage'
import { navigateTo, reloadPage } from '@/shared/navigate'
import { useSessionStore } from './session'

export const activeCompanyKey = (userId: string) => `qx:active_company:${userId}`

export const useCompanyStore = defineStore('company', () => {
  const companies = ref<Company[]>([])
  const activeId = ref<string | null>(null)
  const active = computed(() => companies.value.find((c) => c.id === activeId.value) ?? null)
  let userId: string | null = null

  /** Loads the list and picks the remembered company, else the first. True when the pick is not the first. */
  async function load(forUser: string): Promise<boolean> {
    userId = forUser
    const reply = await api.companies.list()
    const list = Array.isArray(reply?.data) ? reply.data : []
    companies.value = list
    const stored = readJson<unknown>('local', activeCompanyKey(forUser))
    const chosen = list.find((c) => stored !== null && String(c.id) === String(stored)) ?? list[0] ?? null
    activeId.value = chosen ? chosen.id : null
    if (chosen) writeJson('local', activeCompanyKey(forUser), chosen.id)
    return chosen !== null && chosen !== list[0]
  }

  function reset() {
    companies.value = []
    activeId.value = null
  }

  function rename(id: string, name: string) {
    companies.value = companies.value.map((c) => (c.id === id ? { ...c, name } : c))
  }

  function currentUserId(): string | null {
    return useSessionStore().user?.id ?? userId
  }

  /** Makes another company active; the page reloads so everything starts with the new company. */
  async function switchTo(id: string) {
    const uid = currentUserId()
    if (uid) writeJson('local', activeCompanyKey(uid), id)
    activeId.value = id
    emitAppEvent('company-switched', { id })
    await navigateTo('/')
    reloadPage()
  }

  let recovering: Promise<void> | null = null

  /**
   * The active company no longer takes the user: move to another one, or sign out (through `signOut`) when none
   * is left.
   */
  function recover(signOut: () => Promise<unknown>): Promise<void> {
    recovering ??= (async () => {
      const uid = useSessionStore().user?.id
      if (!uid) return
      activeId.value = null
      // The remembered company is the one that refused; do not pick it again.
      writeJson('local', activeCompanyKey(uid), null)
      await load(uid)
      if (activeId.value) await switchTo(activeId.value)
      else await signOut()
    })().finally(() => {
      recovering = null
    })
    return recovering
  }

  return { companies, activeId, active, load, reset, rename, switchTo, recover }
})
