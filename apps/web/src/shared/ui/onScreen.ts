// One observer for every element that wants to know whether it is on screen.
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
