// Light, dark or following the system. The root element's `dark` class follows `isDark`.
import { computed, ref, watch } from 'vue'

export type ColorMode = 'light' | 'dark' | 'system'

export const COLOR_MODE_KEY = 'plume-color-mode'
// Where the interface kit used before kept the choice ("auto" meant following the system).
export const LEGACY_COLOR_MODE_KEY = 'vueuse-color-scheme'

function normalise(value: string | null): ColorMode | undefined {
  if (value === 'light' || value === 'dark' || value === 'system') return value
  if (value === 'auto') return 'system'
  return undefined
}

export function readStoredMode(storage: Storage | undefined): ColorMode {
  if (!storage) return 'system'
  try {
    const current = storage.getItem(COLOR_MODE_KEY)
    const legacy = storage.getItem(LEGACY_COLOR_MODE_KEY)
    storage.removeItem(LEGACY_COLOR_MODE_KEY)
    return normalise(current ?? legacy) ?? 'system'
  } catch {
    return 'system'
  }
}

function localStore(): Storage | undefined {
  try {
    return typeof window === 'undefined' ? undefined : window.localStorage
  } catch {
    return undefined
  }
}

const query = typeof window !== 'undefined' && window.matchMedia ? window.matchMedia('(prefers-color-scheme: dark)') : undefined
const systemDark = ref(query?.matches ?? true)
query?.addEventListener?.('change', (e) => {
  systemDark.value = e.matches
})

export const mode = ref<ColorMode>(readStoredMode(localStore()))
export const isDark = computed(() => mode.value === 'dark' || (mode.value === 'system' && systemDark.value))

watch(
  [mode, isDark],
  ([m, dark]) => {
    if (typeof document !== 'undefined') {
      const root = document.documentElement
      root.classList.toggle('dark', dark)
      root.style.colorScheme = dark ? 'dark' : 'light'
    }
    try {
      localStore()?.setItem(COLOR_MODE_KEY, m)
    } catch {
      // the choice lasts for this page only
    }
  },
  { immediate: true },
)
