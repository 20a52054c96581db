// State the frame's pieces share: whether the sidebar is hidden or peeking, which dialogs are open.
import { computed, reactive } from 'vue'
import { isSettingsWindow } from '@/platform'
import { readSidebarHidden, writeSidebarHidden } from './sidebarState'

const state = reactive({
  /** The settings window never hides its sidebar. */
  sidebarHidden: isSettingsWindow ? false : readSidebarHidden(),
  peeking: false,
  /** The peek from the top edge also shows a draggable title strip (macOS desktop). */
  titleStrip: false,
  moreOpen: false,
  paletteOpen: false,
  createOpen: false,
  newCompanyOpen: false,
  /** Menus and popovers open inside the sidebar; a peek never ends while one is open. */
  popups: 0,
})

export function useFrameUi() {
  function toggleSidebar() {
    if (isSettingsWindow) return
    state.sidebarHidden = !state.sidebarHidden
    writeSidebarHidden(state.sidebarHidden)
  }
  function popupOpened(open: boolean) {
    state.popups = Math.max(0, state.popups + (open ? 1 : -1))
  }
  const anyPopupOpen = computed(() => state.popups > 0)
  return { state, toggleSidebar, popupOpened, anyPopupOpen }
}

/** ⌘ on Apple platforms, Ctrl elsewhere. */
export const isApplePlatform =
  typeof navigator !== 'undefined' && /Mac|iPhone|iPad|iPod/i.test(navigator.platform || navigator.userAgent)

export const SIDEBAR_SHORTCUT = isApplePlatform ? '⌘S' : 'Ctrl+S'
export const PALETTE_SHORTCUT = isApplePlatform ? '⌘K' : 'Ctrl K'
