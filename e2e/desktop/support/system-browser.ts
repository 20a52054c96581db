// Makes the stand-in system browser the http(s) handler of a test profile, the way a desktop registers one.
import { mkdirSync, writeFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import type { Profile } from '../lib/profile.ts'

const SCRIPT = join(dirname(fileURLToPath(import.meta.url)), 'system-browser.mjs')

/** Registers the stand-in in the profile; answers the file it logs the opened addresses to. */
export function installSystemBrowser(profile: Profile): string {
  const apps = join(profile.data, 'applications')
  mkdirSync(apps, { recursive: true })
  writeFileSync(
    join(apps, 'qb-test-browser.desktop'),
    [
      '[Desktop Entry]',
      'Type=Application',
      'Name=Test browser',
      `Exec=${process.execPath} ${SCRIPT} %u`,
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;',
      'NoDisplay=true',
      '',
    ].join('\n'),
  )
  writeFileSync(
    join(profile.config, 'mimeapps.list'),
    [
      '[Default Applications]',
      'x-scheme-handler/http=qb-test-browser.desktop',
      'x-scheme-handler/https=qb-test-browser.desktop',
      '',
    ].join('\n'),
  )
  return join(profile.dir, 'system-browser.log')
}
