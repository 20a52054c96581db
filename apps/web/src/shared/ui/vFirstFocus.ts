import type { Directive } from 'vue'

// Focuses the field when its page appears, unless the user is already in another field: the autofocus
// attribute can fire late (after a page transition or a slow first paint) and steal focus mid-typing.
export const vFirstFocus: Directive<HTMLElement> = {
  mounted(el) {
    requestAnimationFrame(() => {
      const active = document.activeElement
      if (!el.isConnected) return
      if (active && active !== document.body && active !== document.documentElement) return
      el.focus()
    })
  },
}
