// Long lists draw their first rows at once and the rest over the next frames, so a page shows content quickly.
import { computed, onBeforeUnmount, ref, watch, type Ref } from 'vue'

export const FIRST_ROWS = 40
export const ROWS_PER_FRAME = 80

export function useProgressiveList<T>(items: Ref<readonly T[]>, first = FIRST_ROWS, perFrame = ROWS_PER_FRAME) {
  const count = ref(first)
  let frame = 0
  const raf =
    typeof requestAnimationFrame === 'function'
      ? requestAnimationFrame
      : (fn: FrameRequestCallback) => setTimeout(() => fn(0), 16) as unknown as number
  const caf = typeof cancelAnimationFrame === 'function' ? cancelAnimationFrame : (id: number) => clearTimeout(id)

  function grow() {
    frame = 0
    if (count.value >= items.value.length) return
    count.value += perFrame
    frame = raf(grow)
  }

  watch(
    items,
    (list) => {
      if (frame) caf(frame)
      count.value = Math.min(first, list.length)
      frame = count.value < list.length ? raf(grow) : 0
    },
    { immediate: true },
  )
  onBeforeUnmount(() => frame && caf(frame))

  return computed(() => items.value.slice(0, count.value))
}
