// @vitest-environment node
import { createHash } from 'node:crypto'
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join, relative, sep } from 'node:path'
import { fileURLToPath } from 'node:url'
import { build } from 'vite'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { VERSION_PATTERN, parseChangelog, releaseInfo, type UiManifest } from '../../tooling/ui-manifest'

const root = fileURLToPath(new URL('../..', import.meta.url))
const pkg = JSON.parse(readFileSync(join(root, 'package.json'), 'utf8')) as { version: string }

describe('the build', () => {
  let out: string
  let manifest: UiManifest
  let files: string[]

  beforeAll(async () => {
    out = mkdtempSync(join(tmpdir(), 'qb-web-'))
    await build({
      root,
      configFile: join(root, 'vite.config.ts'),
      logLevel: 'silent',
      build: { outDir: out, emptyOutDir: true },
    })
    manifest = JSON.parse(readFileSync(join(out, 'ui-manifest.json'), 'utf8'))
    const list = (dir: string): string[] =>
      readdirSync(dir).flatMap((n) => (statSync(join(dir, n)).isDirectory() ? list(join(dir, n)) : [join(dir, n)]))
    files = list(out).map((f) => relative(out, f).split(sep).join('/'))
  }, 60_000)

  afterAll(() => rmSync(out, { recursive: true, force: true }))

  it('lists every written file but the manifest, with its size and hash', () => {
    expect(manifest.files.map((f) => f.path).sort()).toEqual(files.filter((f) => f !== 'ui-manifest.json').sort())
    for (const f of manifest.files) {
      const bytes = readFileSync(join(out, f.path))
      expect(f.size, f.path).toBe(bytes.length)
      expect(f.sha256, f.path).toBe(createHash('sha256').update(bytes).digest('hex'))
    }
  })

  it('declares the version, the desktop level and the release notes', () => {
    expect(manifest.version).toBe(pkg.version)
    expect(manifest.desktopApi).toBe(2)
    expect(manifest.releases[0].version).toBe(pkg.version)
    expect(manifest.releases[0].notes.length).toBeGreaterThan(0)
  })

  it('ships the page shell and its companions', () => {
    for (const f of [
      'index.html',
      'sw.js',
      'site.webmanifest',
      'robots.txt',
      'favicon.ico',
      'favicon.svg',
      'favicon-32.png',
      'apple-touch-icon.png',
      'icon-192.png',
      'icon-512.png',
    ]) {
      expect(files).toContain(f)
    }
    const html = readFileSync(join(out, 'index.html'), 'utf8')
    // The shell puts the server global before the first script: it must be the application's own.
    expect(html.indexOf('<script')).toBe(html.indexOf('<script type="module"'))
    expect(html).toMatch(/<div id="app"><\/div>/)
  })

  it('gives every page its own piece', () => {
    const pages = manifest.files.filter((f) => /^assets\/page-/.test(f.path)).map((f) => f.path)
    expect(pages.some((p) => p.startsWith('assets/page-error-'))).toBe(true)
    expect(pages.some((p) => p.startsWith('assets/page-all-'))).toBe(true)
    // Names stay inside what the shell accepts as paths.
    for (const f of manifest.files) expect(f.path).toMatch(/^[A-Za-z0-9._/-]+$/)
  })
})

describe('changelog', () => {
  it('reads releases and splits this version from the earlier ones', () => {
    const releases = parseChangelog(
      JSON.stringify({
        releases: [
          { version: '0.2.0', notes: [' New ', ''] },
          { version: '0.1.0', notes: ['First'] },
        ],
      }),
    )
    expect(releases).toEqual([
      { version: '0.2.0', notes: ['New'] },
      { version: '0.1.0', notes: ['First'] },
    ])
    expect(releaseInfo(releases, '0.2.0')).toMatchObject({
      releaseNotes: ['New'],
      releaseHistory: [{ version: '0.1.0', notes: ['First'] }],
    })
    expect(() => releaseInfo(releases, '0.3.0')).toThrow('no entry for version 0.3.0')
  })

  it.each([
    ['not JSON', '{', 'not valid JSON'],
    ['no list', '{}', '"releases" must be a list'],
    ['a bad version', '{"releases":[{"version":"-1","notes":[]}]}', 'bad version'],
    ['a repeated version', '{"releases":[{"version":"1","notes":[]},{"version":"1","notes":[]}]}', 'listed twice'],
    ['notes that are not texts', '{"releases":[{"version":"1","notes":[1]}]}', 'list of texts'],
  ])('refuses %s', (_c, text, message) => {
    expect(() => parseChangelog(text)).toThrow(message)
  })

  it('uses the version pattern of the shell', () => {
    expect(VERSION_PATTERN.test('0.19.0')).toBe(true)
    expect(VERSION_PATTERN.test('a'.repeat(65))).toBe(false)
    expect(VERSION_PATTERN.test('.1')).toBe(false)
  })
})
