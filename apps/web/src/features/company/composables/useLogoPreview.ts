// A logo preview: loads the image bytes whenever the logo changes and shows them through an object address,
// released when it is replaced or when the panel goes away.
import { onScopeDispose, ref, watch } from 'vue'

/** `source` gives whether a logo exists and when it last changed; only a change of either reloads. */
export function useLogoPreview(
  source: () => { has: boolean; stamp: string | null },
  load: (signal: AbortSignal) => Promise<Blob>,
) {
  const url = ref('')
  const failed = ref(false)
  let controller: AbortController | null = null

  function show(next: string) {
    if (url.value) URL.revokeObjectURL(url.value)
    url.value = next
  }

  watch(
    () => {
      const s = source()
      return s.has ? `logo@${s.stamp ?? ''}` : ''
    },
    async (key) => {
      const has = key !== ''
      controller?.abort()
      controller = null
      failed.value = false
      if (!has) {
        show('')
        return
      }
      const mine = (controller = new AbortController())
      try {
        const blob = await load(mine.signal)
        if (mine.signal.aborted) return
        show(URL.createObjectURL(blob))
      } catch {
        if (mine.signal.aborted) return
        show('')
        failed.value = true
      }
    },
    { immediate: true },
  )

  onScopeDispose(() => {
    controller?.abort()
    show('')
  })

  return { url, failed }
}
