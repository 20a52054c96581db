// One observer for every element that wants to know whether it is on screen.
import { ref, watch, type Ref } from 'vue'
type Listener = (on: boolean) => void

const listeners = new WeakMap<Element, Listener>()
let observer: IntersectionObserver | null = null

/** Calls `listener` with each change of whether `el` is in the viewport; answers the stop function. */
export function watchOnScreen(el: Element, listener: Listener): () => void {
  if (typeof IntersectionObserver === 'undefined') {
    listener(true)
    return () => {}
  }
  observer ??= new IntersectionObserver((entries) => {
    for (const e of entries) listeners.get(e.target)?.(e.isIntersecting)
  })
  listeners.set(el, listener)
  observer.observe(el)
  return () => {
    listeners.delete(el)
    observer?.unobserve(el)
  }
}

/** Whether the element in `el` is on screen, followed while it is there (it may come and go); false until known. */
export function useOnScreen(el: Ref<Element | null>): Ref<boolean> {
  const on = ref(false)
  watch(
    el,
    (node, _old, onCleanup) => {
      on.value = false
      if (node) onCleanup(watchOnScreen(node, (v) => (on.value = v)))
    },
    { immediate: true, flush: 'post' },
  )
  return on
}
