// What the sidebar remembers in local storage: whether it is hidden, and which sections are folded.
import { ref, type Ref } from 'vue'

export const SIDEBAR_HIDDEN_KEY = 'qx:sidebar-hidden-v2'
export const OLD_SIDEBAR_HIDDEN_KEY = 'qx:sidebar-hidden'
export const SIDEBAR_SECTIONS_KEY = 'qx:sidebar-sections'

function local(): Storage | undefined {
  try {
    return window.localStorage
  } catch {
    return undefined
  }
}

/** Reads the hidden flag; the key of older builds is dropped on the way. */
export function readSidebarHidden(storage: Storage | undefined = local()): boolean {
  try {
    storage?.removeItem(OLD_SIDEBAR_HIDDEN_KEY)
    return storage?.getItem(SIDEBAR_HIDDEN_KEY) === '1'
  } catch {
    return false
  }
}

export function writeSidebarHidden(hidden: boolean, storage: Storage | undefined = local()): void {
  try {
    storage?.setItem(SIDEBAR_HIDDEN_KEY, hidden ? '1' : '0')
  } catch {
    // the choice lasts for this page only
  }
}

export type SectionStates = Record<string, boolean>

export function readSectionStates(storage: Storage | undefined = local()): SectionStates {
  try {
    const raw = storage?.getItem(SIDEBAR_SECTIONS_KEY)
    if (!raw) return {}
    const parsed = JSON.parse(raw) as unknown
    if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) return {}
    const out: SectionStates = {}
    for (const [k, v] of Object.entries(parsed)) if (typeof v === 'boolean') out[k] = v
    return out
  } catch {
    return {}
  }
}

/** A section without an entry is open. */
export function isSectionOpen(states: SectionStates, id: string): boolean {
  return states[id] !== false
}

let shared: Ref<SectionStates> | undefined

/** One shared record of section states for the page's life, written back on every change. */
export function useSectionStates(storage?: Storage) {
  shared ??= ref(readSectionStates(storage ?? local()))
  const states = shared
  function setOpen(id: string, open: boolean) {
    states.value = { ...states.value, [id]: open }
    try {
      ;(storage ?? local())?.setItem(SIDEBAR_SECTIONS_KEY, JSON.stringify(states.value))
    } catch {
      // kept in memory only
    }
  }
  return { states, isOpen: (id: string) => isSectionOpen(states.value, id), setOpen }
}

/** Tests start from a clean slate. */
export function forgetSectionStates() {
  shared = undefined
}
