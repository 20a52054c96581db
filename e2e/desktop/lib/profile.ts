// An isolated user profile: XDG config, data and cache folders in a fresh temporary folder.
import { chmodSync, mkdirSync, mkdtempSync, rmSync, writeFileSync, existsSync, readFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'

export interface Profile {
  dir: string
  config: string
  data: string
  cache: string
  /** The app's own configuration folder ($XDG_CONFIG_HOME/Quillbank). */
  appConfig: string
  env: Record<string, string>
  /** Chooses a server as if ServerService.Set had stored it. */
  writeServer(origin: string): void
  readServer(): string | undefined
  remove(): void
}

export function makeProfile(prefix = 'qb-e2e-'): Profile {
  const dir = mkdtempSync(join(tmpdir(), prefix))
  const config = join(dir, 'config')
  const data = join(dir, 'data')
  const cache = join(dir, 'cache')
  for (const d of [config, data, cache]) mkdirSync(d, { recursive: true })
  const appConfig = join(config, 'Quillbank')
  return {
    dir,
    config,
    data,
    cache,
    appConfig,
    env: { XDG_CONFIG_HOME: config, XDG_DATA_HOME: data, XDG_CACHE_HOME: cache, HOME: dir },
    writeServer(origin: string) {
      mkdirSync(appConfig, { recursive: true })
      chmodSync(appConfig, 0o755)
      const file = join(appConfig, 'server.json')
      writeFileSync(file, JSON.stringify({ url: origin }))
      chmodSync(file, 0o600)
    },
    readServer() {
      const file = join(appConfig, 'server.json')
      if (!existsSync(file)) return undefined
      return (JSON.parse(readFileSync(file, 'utf8')) as { url?: string }).url
    },
    remove() {
      rmSync(dir, { recursive: true, force: true })
    },
  }
}
