// Pull-to-refresh on narrow touch screens: pulling the page down from the top refetches every keyed query.
import { onBeforeUnmount, onMounted, ref, type Ref } from 'vue'
import { refreshAll } from '@/shared/composables/useKeyedQuery'
import { PULL_HOLD_PX, PullTracker, REFRESH_MIN_MS } from '../pullToRefresh'

function scrolledBetween(target: Element | null, root: Element): boolean {
  for (let el: Element | null = target; el && el !== root; el = el.parentElement) {
    if (el.scrollTop > 0) return true
  }
  return false
}

export function usePullToRefresh(main: Ref<HTMLElement | null>, enabled: () => boolean) {
  const distance = ref(0)
  const refreshing = ref(false)
  const tracker = new PullTracker()

  function onStart(e: TouchEvent) {
    const root = main.value
    if (!root || refreshing.value || !enabled()) return
    if (e.touches.length !== 1) return
    if (window.scrollY > 0) return
    const target = e.target as Element | null
    if (!target || !root.contains(target)) return
    if (scrolledBetween(target, root)) return
    if (document.querySelector('[role="dialog"], [role="alertdialog"]')) return
    tracker.begin(e.touches[0].clientX, e.touches[0].clientY)
  }

  function onMove(e: TouchEvent) {
    if (!tracker.tracking) return
    if (e.touches.length !== 1) {
      tracker.end()
      distance.value = 0
      return
    }
    const step = tracker.move(e.touches[0].clientX, e.touches[0].clientY)
    if (step === 'pull') {
      if (e.cancelable) e.preventDefault()
      distance.value = tracker.distance
    } else if (step === 'cancel') distance.value = 0
  }

  async function onEnd() {
    if (!tracker.tracking) return
    if (!tracker.release()) {
      distance.value = 0
      return
    }
    refreshing.value = true
    distance.value = PULL_HOLD_PX
    const shown = new Promise((r) => setTimeout(r, REFRESH_MIN_MS))
    try {
      await Promise.all([refreshAll().catch(() => {}), shown])
    } finally {
      refreshing.value = false
      distance.value = 0
    }
  }

  function onCancel() {
    tracker.end()
    if (!refreshing.value) distance.value = 0
  }

  onMounted(() => {
    window.addEventListener('touchstart', onStart, { passive: true })
    window.addEventListener('touchmove', onMove, { passive: false })
    window.addEventListener('touchend', onEnd)
    window.addEventListener('touchcancel', onCancel)
  })
  onBeforeUnmount(() => {
    window.removeEventListener('touchstart', onStart)
    window.removeEventListener('touchmove', onMove)
    window.removeEventListener('touchend', onEnd)
    window.removeEventListener('touchcancel', onCancel)
  })

  return { distance, refreshing }
}
