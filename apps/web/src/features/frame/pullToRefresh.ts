// Pull-to-refresh arithmetic, kept apart from the touch events so it is tested directly.

export const PULL_START_PX = 8
export const SIDEWAYS_PX = 6
export const PULL_MAX_PX = 80
export const PULL_TRIGGER_PX = 60
export const PULL_HOLD_PX = 56
export const REFRESH_MIN_MS = 450
export const INDICATOR_OFFSET_PX = 36

export type PullStep = 'waiting' | 'cancel' | 'pull'

export class PullTracker {
  private x0 = 0
  private y0 = 0
  tracking = false
  pulling = false
  distance = 0

  begin(x: number, y: number) {
    this.x0 = x
    this.y0 = y
    this.tracking = true
    this.pulling = false
    this.distance = 0
  }

  /** Before pulling begins, moving up or mostly sideways ends tracking; 8 px down starts the pull. */
  move(x: number, y: number): PullStep {
    if (!this.tracking) return 'cancel'
    const dx = x - this.x0
    const dy = y - this.y0
    if (!this.pulling) {
      if (dy < 0 || (Math.abs(dx) > SIDEWAYS_PX && Math.abs(dx) > dy)) {
        this.end()
        return 'cancel'
      }
      if (dy <= PULL_START_PX) return 'waiting'
      this.pulling = true
    }
    this.distance = Math.min(PULL_MAX_PX, Math.max(0, dy / 2))
    return 'pull'
  }

  /** Whether the release refreshes; tracking ends either way. */
  release(): boolean {
    const go = this.pulling && this.distance >= PULL_TRIGGER_PX
    this.end()
    return go
  }

  end() {
    this.tracking = false
    this.pulling = false
  }
}

/** How the indicator looks at a distance. */
export function indicatorStyle(distance: number, refreshing: boolean) {
  const ratio = refreshing ? 1 : Math.min(1, distance / PULL_TRIGGER_PX)
  return {
    offset: distance - INDICATOR_OFFSET_PX,
    opacity: ratio,
    rotation: 180 * ratio,
    primary: ratio >= 1,
  }
}
