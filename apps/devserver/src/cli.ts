import { resolve, dirname } from 'node:path'
import { fileURLToPath } from 'node:url'
import type { Options } from './core/context.ts'
import { parseDuration } from './lib/clock.ts'
import { DEFAULT_DEMO_PASSWORD } from './demo.ts'
import { FIXTURES } from './fixtures.ts'

export const DEFAULT_WEB_DIR = resolve(dirname(fileURLToPath(import.meta.url)), '../../web/dist')

export interface Cli extends Options {
  port: number
  host: string
  printDemoUsers: boolean
}

export const USAGE = `usage: tsx src/main.ts [flags]
  --port N            port to listen on (0 = a free port; default 8787)
  --host ADDR         address to listen on (default 127.0.0.1)
  --data FILE         keep the store in FILE across restarts
  --fixture NAME      initial state when there is no data file: ${FIXTURES.join(', ')} (seed by default)
  --web DIR           web client to serve at / (default apps/web/dist)
  --updates DIR       desktop release feed folder (release.json or <platform>-<arch>.json, plus the files)
  --access-ttl T      access token lifetime: 15m (default), 30s, 500ms, ...
  --refresh-ttl T     refresh token lifetime (default 30d)
  --demo-password PW  password of every demo account (default from QB_DEMO_PASSWORD, else ${DEFAULT_DEMO_PASSWORD})
  --dev-control       mount the /__dev/ control API for tests
  --mail-view         only the mail the server sent, at /__dev/mail (to callers on this computer)
  --print-demo-users  print the demo sign-ins and links (on --host and --port) and exit`

export function parseCli(argv: string[], env: NodeJS.ProcessEnv = process.env): Cli {
  const cli: Cli = {
    port: 8787,
    host: '127.0.0.1',
    dataFile: null,
    fixture: 'seed',
    webDir: DEFAULT_WEB_DIR,
    updatesDir: null,
    accessTtlMs: 15 * 60_000,
    refreshTtlMs: 30 * 86_400_000,
    demoPassword: env['QB_DEMO_PASSWORD'] || DEFAULT_DEMO_PASSWORD,
    devControl: false,
    mailView: false,
    printDemoUsers: false,
  }
  const args = [...argv]
  const value = (flag: string): string => {
    const v = args.shift()
    if (v === undefined) throw new Error(`${flag} needs a value`)
    return v
  }
  while (args.length) {
    let a = args.shift()!
    const eq = a.indexOf('=')
    if (a.startsWith('--') && eq > 0) {
      args.unshift(a.slice(eq + 1))
      a = a.slice(0, eq)
    }
    switch (a) {
      case '--port': {
        const n = Number(value(a))
        if (!Number.isInteger(n) || n < 0 || n > 65535) throw new Error('--port must be 0-65535')
        cli.port = n
        break
      }
      case '--host':
        cli.host = value(a)
        break
      case '--data':
        cli.dataFile = resolve(value(a))
        break
      case '--fixture':
        cli.fixture = value(a)
        break
      case '--web':
        cli.webDir = resolve(value(a))
        break
      case '--updates':
        cli.updatesDir = resolve(value(a))
        break
      case '--access-ttl':
        cli.accessTtlMs = parseDuration(value(a))
        break
      case '--refresh-ttl':
        cli.refreshTtlMs = parseDuration(value(a))
        break
      case '--demo-password':
        cli.demoPassword = value(a)
        break
      case '--dev-control':
        cli.devControl = true
        break
      case '--mail-view':
        cli.mailView = true
        break
      case '--print-demo-users':
        cli.printDemoUsers = true
        break
      case '--help':
      case '-h':
        throw new Error(USAGE)
      default:
        throw new Error(`unknown flag ${a}\n${USAGE}`)
    }
  }
  if (cli.accessTtlMs <= 0) throw new Error('--access-ttl must be positive')
  return cli
}
