// The devserver as the app's server: started on a free port with the control API, always stopped.
import type { ChildProcess } from 'node:child_process'
import { join } from 'node:path'
import { ROOT } from './paths.ts'
import { spawnGroup, stopGroup, waitForOutput } from './process.ts'

export interface Devserver {
  url: string
  process: ChildProcess
  /** Calls the /__dev/ control API (reset, faults, clock, ...). */
  control(path: string, body?: unknown): Promise<unknown>
  stop(): Promise<void>
  /** Everything it printed so far. */
  output(): string
}

export async function startDevserver(extraArgs: string[] = [], env: Record<string, string> = {}): Promise<Devserver> {
  const tsx = join(ROOT, 'node_modules/.bin/tsx')
  const child = spawnGroup(tsx, ['apps/devserver/src/main.ts', '--port', '0', '--dev-control', ...extraArgs], {
    cwd: ROOT,
    env: { ...process.env, ...env },
  })
  let out = ''
  child.stdout?.on('data', (b: Buffer) => (out += b.toString()))
  child.stderr?.on('data', (b: Buffer) => (out += b.toString()))
  let url: string
  try {
    const m = await waitForOutput(child, /devserver listening on (http:\/\/\S+)/, 30_000)
    url = m[1].replace(/\/+$/, '')
  } catch (e) {
    await stopGroup(child)
    throw e
  }
  return {
    url,
    process: child,
    async control(path: string, body?: unknown) {
      const res = await fetch(`${url}/__dev/${path.replace(/^\/+/, '')}`, {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify(body ?? {}),
      })
      const text = await res.text()
      if (!res.ok) throw new Error(`devserver control ${path}: ${res.status} ${text}`)
      return text ? JSON.parse(text) : undefined
    },
    stop: () => stopGroup(child),
    output: () => out,
  }
}
