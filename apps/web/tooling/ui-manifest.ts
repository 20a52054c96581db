// Build plugin: release information for the page and the ui-manifest.json the desktop shell installs from.
import { createHash } from 'node:crypto'
import { mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs'
import { dirname, join, relative, sep } from 'node:path'
import type { Plugin, ResolvedConfig } from 'vite'

export interface Release {
  version: string
  notes: string[]
}

export interface ManifestFile {
  path: string
  sha256: string
  size: number
}

export interface UiManifest {
  version: string
  desktopApi: number
  files: ManifestFile[]
  releases: Release[]
}

export const MANIFEST_NAME = 'ui-manifest.json'
export const DESKTOP_API = 2
// The shell uses a version text as a folder name only when it matches this.
export const VERSION_PATTERN = /^[0-9A-Za-z][0-9A-Za-z._+-]{0,63}$/

const RELEASE_MODULE = 'virtual:release-info'
const RESOLVED_RELEASE_MODULE = '\0' + RELEASE_MODULE

/** Reads the changelog: `{ "releases": [{ "version", "notes": [...] }] }`, newest first. */
export function parseChangelog(text: string, source = 'CHANGELOG.json'): Release[] {
  let doc: unknown
  try {
    doc = JSON.parse(text)
  } catch (e) {
    throw new Error(`${source}: not valid JSON (${(e as Error).message})`)
  }
  const list = (doc as { releases?: unknown })?.releases
  if (!Array.isArray(list)) throw new Error(`${source}: "releases" must be a list`)
  const seen = new Set<string>()
  return list.map((entry, i) => {
    const version = (entry as Release)?.version
    const notes = (entry as Release)?.notes
    if (typeof version !== 'string' || !VERSION_PATTERN.test(version)) {
      throw new Error(`${source}: release ${i} has a bad version ${JSON.stringify(version)}`)
    }
    if (seen.has(version)) throw new Error(`${source}: version ${version} is listed twice`)
    seen.add(version)
    if (!Array.isArray(notes) || notes.some((n) => typeof n !== 'string')) {
      throw new Error(`${source}: release ${version} needs "notes" as a list of texts`)
    }
    return { version, notes: notes.map((n) => n.trim()).filter((n) => n !== '') }
  })
}

/** The notes of this version and the releases before it (newest first). */
export function releaseInfo(releases: Release[], version: string) {
  const at = releases.findIndex((r) => r.version === version)
  if (at < 0) throw new Error(`CHANGELOG.json has no entry for version ${version}`)
  return {
    releaseNotes: releases[at].notes,
    releaseHistory: releases.slice(at + 1),
    // Releases newer than this build make no sense in its own manifest.
    manifestReleases: releases.slice(at),
  }
}

/** Every file below `dir` except the manifest, with its size and SHA-256, in a stable order. */
export function collectFiles(dir: string): ManifestFile[] {
  const out: ManifestFile[] = []
  const walk = (folder: string) => {
    for (const name of readdirSync(folder).sort()) {
      const full = join(folder, name)
      const st = statSync(full)
      if (st.isDirectory()) {
        walk(full)
        continue
      }
      const path = relative(dir, full).split(sep).join('/')
      if (path === MANIFEST_NAME) continue
      const bytes = readFileSync(full)
      out.push({ path, sha256: createHash('sha256').update(bytes).digest('hex'), size: bytes.length })
    }
  }
  walk(dir)
  return out
}

export function buildManifest(dir: string, version: string, releases: Release[]): UiManifest {
  if (!VERSION_PATTERN.test(version)) throw new Error(`bad version ${JSON.stringify(version)}`)
  const files = collectFiles(dir)
  if (!files.some((f) => f.path === 'index.html')) throw new Error('manifest has no index.html')
  return { version, desktopApi: DESKTOP_API, files, releases }
}

interface ChunkInfo {
  file: string
  src?: string
  entry: boolean
  imports: string[]
  dynamicImports: string[]
  css: string[]
}

export interface PluginOptions {
  /** The web client's version (package.json). */
  version: string
  /** Path of the changelog. */
  changelog: string
  /** Where the chunk graph for the size report goes (outside the shipped files). */
  chunkReport?: string
}

export function uiManifest(options: PluginOptions): Plugin {
  let config: ResolvedConfig
  let chunks: ChunkInfo[] = []
  const load = () => {
    const releases = parseChangelog(readFileSync(options.changelog, 'utf8'), options.changelog)
    return { releases, ...releaseInfo(releases, options.version) }
  }
  return {
    name: 'quillbank:ui-manifest',
    configResolved(resolved) {
      config = resolved
    },
    buildStart() {
      this.addWatchFile(options.changelog)
      load()
    },
    resolveId(id) {
      return id === RELEASE_MODULE ? RESOLVED_RELEASE_MODULE : undefined
    },
    load(id) {
      if (id !== RESOLVED_RELEASE_MODULE) return undefined
      const info = load()
      return [
        `export const appVersion = ${JSON.stringify(options.version)}`,
        `export const releaseNotes = ${JSON.stringify(info.releaseNotes)}`,
        `export const releaseHistory = ${JSON.stringify(info.releaseHistory)}`,
      ].join('\n')
    },
    generateBundle(_out, bundle) {
      chunks = []
      for (const item of Object.values(bundle)) {
        if (item.type !== 'chunk') continue
        const meta = (item as { viteMetadata?: { importedCss?: Set<string> } }).viteMetadata
        chunks.push({
          file: item.fileName,
          src: item.facadeModuleId ? relative(config.root, item.facadeModuleId).split(sep).join('/') : undefined,
          entry: item.isEntry,
          imports: item.imports,
          dynamicImports: item.dynamicImports,
          css: meta?.importedCss ? [...meta.importedCss] : [],
        })
      }
    },
    closeBundle: {
      order: 'post',
      handler() {
        if (config.command !== 'build' || config.build.ssr) return
        const outDir = config.build.outDir.startsWith('/') ? config.build.outDir : join(config.root, config.build.outDir)
        const manifest = buildManifest(outDir, options.version, load().manifestReleases)
        writeFileSync(join(outDir, MANIFEST_NAME), JSON.stringify(manifest, null, 2) + '\n')
        if (options.chunkReport) {
          mkdirSync(dirname(options.chunkReport), { recursive: true })
          writeFileSync(options.chunkReport, JSON.stringify({ outDir, chunks }, null, 2) + '\n')
        }
      },
    },
  }
}
