// Long lists build only the rows near the screen; spacers above and below keep the scroll height and
// position. The row with focus is always kept, and focus moving onto a row builds its neighbours first,
// so Tab and Shift+Tab walk the whole list.
import { computed, onMounted, onUnmounted, ref, watch, type Ref } from 'vue'

export interface WindowedRowsOptions {
  /** How many rows the list has. */
  count: () => number
  /** The element holding the rows (table body or list); its children with `data-row-index` are the rows. */
  host: Ref<HTMLElement | undefined>
  /** A first guess at one row's height in px, until rows are measured. */
  rowHeight: number
  /** Rows built beyond each edge of the screen. */
  overscan?: number
}

function scrollParent(el: HTMLElement): HTMLElement | null {
  for (let p = el.parentElement; p; p = p.parentElement) {
    const y = getComputedStyle(p).overflowY
    if (y === 'auto' || y === 'scroll') return p
  }
  return null
}

export function useWindowedRows(o: WindowedRowsOptions) {
  const overscan = o.overscan ?? 8
  const rowHeight = ref(o.rowHeight)
  // Before the first measure: what fills a tall screen from the top.
  const start = ref(0)
  const end = ref(Math.ceil((typeof window === 'undefined' ? 1000 : window.innerHeight) / o.rowHeight) + overscan)
  const focused = ref(-1)

  const count = computed(() => o.count())
  const first = computed(() => Math.min(start.value, Math.max(0, count.value - 1), focused.value < 0 ? Infinity : focused.value))
  const last = computed(() => Math.min(count.value, Math.max(end.value, focused.value + 1)))
  const before = computed(() => first.value * rowHeight.value)
  const after = computed(() => Math.max(0, count.value - last.value) * rowHeight.value)

  let viewport: HTMLElement | null = null
  let frame = 0
  let later: ReturnType<typeof setTimeout> | undefined
  let resize: ResizeObserver | null = null

  function measure() {
    frame = 0
    const host = o.host.value
    if (!host) return
    const rows = host.querySelectorAll<HTMLElement>(':scope > [data-row-index]')
    if (rows.length > 0) {
      const top = rows[0]!.getBoundingClientRect().top
      const bottom = rows[rows.length - 1]!.getBoundingClientRect().bottom
      const h = (bottom - top) / rows.length
      if (h > 0) rowHeight.value = h
    }
    const box = host.getBoundingClientRect()
    const view = viewport ? viewport.getBoundingClientRect() : { top: 0, bottom: window.innerHeight }
    // Where the screen falls over the rows, in rows from the first one.
    const from = Math.floor((view.top - box.top) / rowHeight.value)
    const to = Math.ceil((view.bottom - box.top) / rowHeight.value)
    start.value = Math.max(0, from - overscan)
    end.value = Math.max(start.value, to + overscan)
  }
  const schedule = () => {
    if (!frame) frame = requestAnimationFrame(measure)
  }

  function onFocusIn(e: FocusEvent) {
    const row = (e.target as Element | null)?.closest?.('[data-row-index]')
    const i = row ? Number(row.getAttribute('data-row-index')) : -1
    focused.value = i
    if (i < 0) return
    // The next and previous rows exist before the next key press.
    if (i - 1 < start.value) start.value = Math.max(0, i - overscan)
    if (i + 2 > end.value) end.value = i + 1 + overscan
  }
  function onFocusOut(e: FocusEvent) {
    if (!o.host.value?.contains(e.relatedTarget as Node | null)) focused.value = -1
  }

  function attach(host: HTMLElement | undefined) {
    detach()
    if (!host) return
    viewport = scrollParent(host)
    ;(viewport ?? window).addEventListener('scroll', schedule, { passive: true })
    if (typeof ResizeObserver === 'function' && viewport) {
      resize = new ResizeObserver(schedule)
      resize.observe(viewport)
    }
    // After the first paint: the first screen is drawn from the first guess, and nothing delays it.
    frame = requestAnimationFrame(() => {
      frame = 0
      later = setTimeout(schedule, 0)
    })
  }
  function detach() {
    cancelAnimationFrame(frame)
    frame = 0
    clearTimeout(later)
    ;(viewport ?? window).removeEventListener('scroll', schedule)
    resize?.disconnect()
    resize = null
    viewport = null
  }
  // The table and the narrow list are different elements: follow whichever is there.
  watch(o.host, attach, { flush: 'post' })
  onMounted(() => {
    window.addEventListener('resize', schedule, { passive: true })
    attach(o.host.value)
  })
  onUnmounted(() => {
    window.removeEventListener('resize', schedule)
    detach()
  })
  // Filtering shortens the list under the screen.
  watch(count, schedule)

  return { first, last, before, after, onFocusIn, onFocusOut }
}
