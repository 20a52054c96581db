// Where things are: the repository root, the shell binary under test, the artifacts folder.
import { existsSync, mkdirSync, readFileSync } from 'node:fs'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'

export const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../../..')

/** The shell under test: $QUILLBANK_BIN, else the first build found. */
export const QUILLBANK_BIN: string = (() => {
  if (process.env.QUILLBANK_BIN) return resolve(process.env.QUILLBANK_BIN)
  for (const dir of ['app', 'debug', 'spine']) {
    const p = join(ROOT, 'apps/desktop/build', dir, 'quillbank')
    if (existsSync(p)) return p
  }
  return join(ROOT, 'apps/desktop/build/app/quillbank')
})()

export const ARTIFACTS = join(ROOT, 'e2e/desktop/artifacts')

export function artifactPath(name: string): string {
  mkdirSync(ARTIFACTS, { recursive: true })
  return join(ARTIFACTS, name)
}

/** The version compiled into a build: QUILLBANK_VERSION from the CMake cache beside the binary. */
export function builtVersion(bin: string = QUILLBANK_BIN): string | undefined {
  try {
    const cache = readFileSync(join(dirname(bin), 'CMakeCache.txt'), 'utf8')
    return cache.match(/^QUILLBANK_VERSION:[A-Z]+=(.*)$/m)?.[1]
  } catch {
    return undefined
  }
}
