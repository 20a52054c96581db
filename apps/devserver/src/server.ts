import type { AddressInfo } from 'node:net'
import { serve, type ServerType } from '@hono/node-server'
import { createDevserver, type Devserver } from './app.ts'
import type { Options } from './core/context.ts'

export interface Running extends Devserver {
  url: string
  close: () => Promise<void>
}

/** Start listening; resolves once the port is bound. */
export function listen(opts: Options, port: number, host: string, log?: (line: string) => void): Promise<Running> {
  const ds = createDevserver(opts, log)
  return new Promise((resolveStart, reject) => {
    const server: ServerType = serve({ fetch: ds.app.fetch, port, hostname: host }, (info: AddressInfo) => {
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
