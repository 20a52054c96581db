import type { Hono } from 'hono'
import type { Ctx, Env } from './context.ts'
import type { Demo } from '../demo.ts'

/** Who may call a route. Routes an area does not name need a signed-in user whose password is final. */
export type RouteAccess =
  | 'public'
  | {
      /** Open to a user who still has to replace a temporary password. */
      tempPasswordOk?: boolean
      /** The path names its company itself; `X-Company-ID` is not checked. */
      ignoreCompanyHeader?: boolean
    }

/** Keyed by `METHOD /path`, exactly as the area's sub-app registers the route. */
export type AccessRules = Record<string, RouteAccess>

/**
 * One part of the server: the slice of the store it owns, that slice in the demo, and its routes.
 * An area is listed once in `areas/index.ts`; the store's type and its empty and demo states follow.
 */
export interface Area<S extends object = object> {
  name: string
  /** The area's top-level store keys, empty (also what a data file without them is completed with). */
  state?: () => S
  /** The area's slice in the demo. Other areas' records are named by their demo ids, never read. */
  seed?: (demo: Demo) => Partial<S>
  /** Mounted at `/api/v1`. */
  routes?: (ctx: Ctx) => Hono<Env>
  access?: AccessRules
}

export const defineArea = <S extends object = object>(area: Area<S>): Area<S> => area

type UnionToIntersection<U> = (U extends unknown ? (x: U) => void : never) extends (x: infer I) => void ? I : never
type SliceOf<A> = A extends Area<infer S> ? S : never
/** The store of a list of areas: every slice side by side. */
// eslint-disable-next-line @typescript-eslint/no-explicit-any -- any area, whatever its slice
export type StateOf<Areas extends readonly Area<any>[]> = { version: 1 } & UnionToIntersection<SliceOf<Areas[number]>>
