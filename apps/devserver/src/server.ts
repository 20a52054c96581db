import type { AddressInfo } from 'node:net'
import { serve, type ServerType } from '@hono/node-server'
import { createDevserver, type Devserver } from './app.ts'
import type { Options } from './context.ts'
import { DEMO_USERS } from './seed.ts'

export interface Running extends Devserver {
  url: string
  close: () => Promise<void>
}

/** Start listening; resolves once the port is bound. */
export function listen(opts: Options, port: number, host: string, log?: (line: string) => void): Promise<Running> {
  const ds = createDevserver(opts, log)
  return new Promise((resolveStart, reject) => {
    let server: ServerType
    server = serve({ fetch: ds.app.fetch, port, hostname: host }, (info: AddressInfo) => {
      const h = info.family === 'IPv6' ? `[${info.address}]` : info.address
      resolveStart({
        ...ds,
        url: `http://${h}:${info.port}`,
        close: () =>
          new Promise<void>((done) => {
            ds.ctx.store.save()
            const s = server as unknown as { closeAllConnections?: () => void; close: (cb: () => void) => void }
            s.close(() => done())
            s.closeAllConnections?.()
          }),
      })
    })
    server.once('error', reject)
  })
}

/** The demo sign-ins as lines for people (`make run`, `--print-demo-users`). */
export function demoUserLines(password: string): string[] {
  const w = Math.max(...DEMO_USERS.map((u) => u.username.length))
  return [
    `Demo sign-ins (password for all: ${password}):`,
    ...DEMO_USERS.map((u) => {
      const roles = Object.entries(u.roles).map(([co, r]) => `${r} at ${co}`).join(', ')
      return `  ${u.username.padEnd(w)}  ${u.full_name} — ${roles}${u.note ? ` (${u.note})` : ''}`
    }),
  ]
}
