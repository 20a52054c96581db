// The first route's page and layout load side by side, while the guard is still asking the server: left to
// themselves they would load one after the other (the layout only once the page has rendered).
import type { RouteLocationNormalized } from 'vue-router'
import { layoutLoaders } from '@/app/layouts'

const isLoader = (c: unknown): c is () => Promise<unknown> =>
  typeof c === 'function' && !('displayName' in c) && !('props' in c) && !('__vccOpts' in c)

/** Starts loading the route's page pieces and its layout; the router's own loads then find them done. */
export function preloadRoute(to: Pick<RouteLocationNormalized, 'matched' | 'meta'>): void {
  const loads: Promise<unknown>[] = []
  for (const record of to.matched) {
    for (const c of Object.values(record.components ?? {})) if (isLoader(c)) loads.push(c())
  }
  const layout = layoutLoaders[to.meta.layout ?? 'default']
  if (layout) loads.push(layout())
  // A failed load is reported where the router or the layout uses it.
  for (const l of loads) l.catch(() => {})
}
