// Follows the page's first heading: once it scrolls under a bar of the given height, the bar shows its text.
import { onBeforeUnmount, onMounted, ref, watch, type Ref } from 'vue'

export function useHeadingHandover(root: Ref<HTMLElement | null>, barHeight: number, enabled: () => boolean) {
  const hidden = ref(false)
  const text = ref('')
  let observed: Element | null = null
  let io: IntersectionObserver | null = null
  let mo: MutationObserver | null = null
  let frame = 0

  function observe(el: Element | null) {
    if (el === observed) {
      text.value = el?.textContent?.trim() ?? ''
      return
    }
    io?.disconnect()
    observed = el
    hidden.value = false
    text.value = el?.textContent?.trim() ?? ''
    if (!el || typeof IntersectionObserver === 'undefined') return
    io = new IntersectionObserver(
      (entries) => {
        const e = entries[entries.length - 1]
        hidden.value = !e.isIntersecting && e.boundingClientRect.top < barHeight
      },
      { rootMargin: `-${barHeight}px 0px 0px 0px`, threshold: 0 },
    )
    io.observe(el)
  }

  function scan() {
    cancelAnimationFrame(frame)
    frame = requestAnimationFrame(() => {
      observe(enabled() && root.value ? root.value.querySelector('h1') : null)
    })
  }

  function attach(el: HTMLElement | null) {
    mo?.disconnect()
    mo = null
    if (el && typeof MutationObserver !== 'undefined') {
      mo = new MutationObserver(scan)
      mo.observe(el, { childList: true, subtree: true, characterData: true })
    }
    scan()
  }

  onMounted(() => attach(root.value))
  watch(root, (el) => attach(el), { flush: 'post' })
  watch(enabled, scan)
  onBeforeUnmount(() => {
    cancelAnimationFrame(frame)
    io?.disconnect()
    mo?.disconnect()
  })

  return { hidden, text, rescan: scan }
}
