// Follows the page's first heading: once it scrolls under a bar of the given height, the bar shows its text.
import { onBeforeUnmount, onMounted, ref, watch, type Ref } from 'vue'

export function useHeadingHandover(root: Ref<HTMLElement | null>, barHeight: number, enabled: () => boolean) {
  const hidden = ref(false)
  const text = ref('')
  let observed: Element | null = null
  let io: IntersectionObserver | null = null
  let mo: MutationObserver | null = null
  let frame = 0

  // The heading's text is always followed (recent pages use it); whether it is hidden only while enabled.
  function observe(el: Element | null, watchIt: boolean) {
    text.value = el?.textContent?.trim() ?? ''
    const target = watchIt ? el : null
    if (target === observed) return
    io?.disconnect()
    io = null
    observed = target
    hidden.value = false
    if (!target || typeof IntersectionObserver === 'undefined') return
    io = new IntersectionObserver(
      (entries) => {
        const e = entries[entries.length - 1]
        hidden.value = !e.isIntersecting && e.boundingClientRect.top < barHeight
      },
      { rootMargin: `-${barHeight}px 0px 0px 0px`, threshold: 0 },
    )
    io.observe(target)
  }

  function scan() {
    cancelAnimationFrame(frame)
    frame = requestAnimationFrame(() => {
      observe(root.value ? root.value.querySelector('h1') : null, enabled())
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
