import { readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import tailwindcss from '@tailwindcss/vite'
import vue from '@vitejs/plugin-vue'
import { defineConfig } from 'vite'
import VueRouter from 'vue-router/vite'
import { restParamsPlugin } from './tooling/rest-params.ts'
import { uiManifest } from './tooling/ui-manifest.ts'

const here = (p: string) => fileURLToPath(new URL(p, import.meta.url))
const pkg = JSON.parse(readFileSync(here('./package.json'), 'utf8')) as { version: string }

export default defineConfig({
  root: here('.'),
  publicDir: 'static',
  plugins: [
    VueRouter({
      routesFolder: 'src/pages',
      // Components that live beside pages are not routes.
      exclude: ['src/pages/**/components/**', 'src/pages/**/_*'],
      caseSensitive: true,
      dts: false,
      watch: !process.env.CI && !process.env.VITEST,
    }),
    vue(),
    tailwindcss(),
    restParamsPlugin(['dompurify']),
    {
      // A feature's index.ts only re-exports: importing one name from it must not pull the whole area into the chunk.
      name: 'feature-faces',
      transform(code, id) {
        if (/\/src\/features\/[^/]+\/index\.ts$/.test(id)) return { code, map: null, moduleSideEffects: false }
      },
    },
    {
      // The page's Latin face is asked for in index.html, so it loads beside the entry and the first frame
      // has its text in the final face: found missing at the first layout, WebKit searches the system's
      // fonts for the stack's fallbacks first (tens of ms on a desktop's font set).
      name: 'preload-text-face',
      transformIndexHtml: {
        order: 'post',
        handler(_html, ctx) {
          if (!ctx.bundle) return
          const face = Object.keys(ctx.bundle).find((f) => /\/geist-latin-wght-normal-[^/]*\.woff2$/.test(f))
          if (!face) throw new Error('preload-text-face: the Latin text face is not in the bundle')
          return [
            {
              tag: 'link',
              attrs: { rel: 'preload', href: '/' + face, as: 'font', type: 'font/woff2', crossorigin: '' },
              injectTo: 'head',
            },
          ]
        },
      },
    },
    uiManifest({
      version: pkg.version,
      changelog: here('./CHANGELOG.json'),
      chunkReport: here('./.build/chunks.json'),
    }),
  ],
  resolve: {
    alias: { '@': here('./src') },
  },
  define: {
    // The hosted server a desktop build talks to when the shell names none.
    __DEFAULT_SERVER_ORIGIN__: JSON.stringify(process.env.VITE_DEFAULT_SERVER_ORIGIN ?? ''),
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    sourcemap: false,
    chunkSizeWarningLimit: 600,
    rolldownOptions: {
      output: {
        // Page pieces are named after their route, with only plain characters in file names.
        chunkFileNames: (chunk) => {
          const plain = (text: string) => text.replace(/[^A-Za-z0-9]+/g, '_').replace(/^_+|_+$/g, '')
          const id = chunk.facadeModuleId ?? ''
          const at = id.indexOf('/src/pages/')
          const name =
            at >= 0 ? 'page-' + (plain(id.slice(at + 11).replace(/\.vue$/, '')) || 'index') : plain(chunk.name) || 'chunk'
          return `assets/${name}-[hash].js`
        },
      },
    },
  },
  server: {
    // `npm run dev` against a running devserver: QB_DEVSERVER_URL=http://127.0.0.1:PORT
    proxy: process.env.QB_DEVSERVER_URL ? { '/api': { target: process.env.QB_DEVSERVER_URL, changeOrigin: true } } : undefined,
  },
})
