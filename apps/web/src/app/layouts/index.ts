// The layouts' pieces, loaded lazily so the sign-in pages never pull in the app frame. The router starts the
// first route's layout while it loads the page; App renders whichever the route names.
import type { Component } from 'vue'

export type LayoutLoader = () => Promise<{ default: Component }>

export const layoutLoaders: Record<string, LayoutLoader> = {
  auth: () => import('./auth.vue'),
  default: () => import('./default.vue'),
  public: () => import('./public.vue'),
}
