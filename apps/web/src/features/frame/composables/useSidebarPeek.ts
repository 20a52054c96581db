// A hidden sidebar peeks in from the left edge (and, on macOS desktop, from the top edge with a title strip).
import { computed, onBeforeUnmount, onMounted, ref, watch } from 'vue'
import { isMacDesktop, setTrafficLightsVisible } from '@/platform'
import { useFrameUi } from '../frameState'

export const PEEK_EXIT_X = 272
export const PEEK_EXIT_Y = 40
export const DOCK_MS = 220

/** Whether a pointer at (x, y) has left the peeking sidebar for good. */
export function peekEnds(x: number, y: number, popupOpen: boolean): boolean {
  return !popupOpen && x > PEEK_EXIT_X && y > PEEK_EXIT_Y
}

export function useSidebarPeek(active: () => boolean) {
  const ui = useFrameUi()
  // Showing the sidebar while it peeks keeps it floating until the column has widened.
  const docking = ref(false)
  let dockTimer: ReturnType<typeof setTimeout> | undefined

  const floating = computed(() => ui.state.sidebarHidden || docking.value)
  const shownFloating = computed(() => floating.value && (ui.state.peeking || docking.value))

  /** Either edge strip; on macOS desktop every peek also brings the title strip. */
  function peek() {
    if (!active() || !ui.state.sidebarHidden) return
    ui.state.peeking = true
    if (isMacDesktop) ui.state.titleStrip = true
  }

  function endPeek() {
    ui.state.peeking = false
    ui.state.titleStrip = false
  }

  function onPointerMove(e: PointerEvent) {
    if (!ui.state.peeking || docking.value) return
    if (peekEnds(e.clientX, e.clientY, ui.anyPopupOpen.value)) endPeek()
  }

  watch(
    () => ui.state.sidebarHidden,
    (hidden, was) => {
      clearTimeout(dockTimer)
      if (!hidden && was && ui.state.peeking) {
        docking.value = true
        dockTimer = setTimeout(() => {
          docking.value = false
          endPeek()
        }, DOCK_MS)
      } else if (hidden) {
        docking.value = false
      } else endPeek()
    },
  )

  function docked() {
    if (!docking.value) return
    clearTimeout(dockTimer)
    docking.value = false
    endPeek()
  }

  // The window buttons show while the sidebar or the title strip does.
  if (isMacDesktop) {
    watch(
      () => active() && (!ui.state.sidebarHidden || ui.state.peeking || ui.state.titleStrip),
      (on) => void setTrafficLightsVisible(on),
      { immediate: true },
    )
  }

  onMounted(() => window.addEventListener('pointermove', onPointerMove, { passive: true }))
  onBeforeUnmount(() => {
    window.removeEventListener('pointermove', onPointerMove)
    clearTimeout(dockTimer)
  })

  return { floating, shownFloating, peek, endPeek, docked, docking }
}
