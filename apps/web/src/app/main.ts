// Start-up. The order matters: tokens before the session check and the first navigation, the router before
// mounting, and the ready handshake with the shell last.
import { createHead } from '@unhead/vue/client'
import { createPinia } from 'pinia'
import { createApp, defineComponent, watch } from 'vue'
import { RouterLink } from 'vue-router'
import '@/styles/main.css'
import App from './App.vue'
import { wireApiSession } from './apiSession'
import { reregisterPush } from '@/features/notifications'
import { $api } from '@/api/client'
import { formatPageTitle } from '@/features/frame'
import { clearAll } from '@/shared/composables/useKeyedQuery'
import { showNewVersionToast, startManifestPoll } from '@/features/frame'
import {
  initTokenStorage,
  interceptExternalLinks,
  isDesktop,
  isSettingsWindow,
  liveUiReady,
  onUiUpdateReady,
  openExternal,
  runtimeConfig,
  setupDeepLinks,
} from '@/platform'
import { wireAppEvents } from './appEvents'
import { createAppRouter } from '@/app/router'
import { installChunkReloadRecovery } from '@/app/router/chunkReload'
import { useAuthStore } from '@/features/session'

declare module 'vue' {
  interface ComponentCustomProperties {
    $api: typeof $api
  }
}

const SESSION_CHECK_WAIT_MS = 5_000

const Passthrough = defineComponent({
  name: 'ClientOnly',
  setup:
    (_props, { slots }) =>
    () =>
      slots.default?.(),
})

async function start() {
  interceptExternalLinks()

  const app = createApp(App)
  const pinia = createPinia()
  app.use(pinia)
  app.use(createHead({ init: [{ titleTemplate: (title?: string) => formatPageTitle(title) }] }))
  app.component('AppLink', RouterLink)
  app.component('ClientOnly', Passthrough)

  // The app mounts while the keychain answers; the first navigation, and so the first page, waits for it.
  let auth!: ReturnType<typeof useAuthStore>
  const booted = initTokenStorage().then(() => {
    wireApiSession()
    app.config.globalProperties.$api = $api
    auth = useAuthStore(pinia)
    watch(
      () => auth.user?.id,
      (id, previous) => {
        // Another person's data must never show from the cache.
        if (previous && id !== previous) clearAll()
      },
    )
    if (auth.hasTokens) void auth.checkAuth().catch(() => false)
  })

  const router = createAppRouter({ ready: booted })
  app.use(router)
  if (!isDesktop) installChunkReloadRecovery(router)
  app.mount('#app')
  await booted

  // The guard waits for the same session check. The handshake waits for it only so long, so a slow server
  // cannot hold it back and get a healthy copy rolled back.
  if (auth.hasTokens) {
    await Promise.race([auth.checkAuth().catch(() => false), new Promise((r) => setTimeout(r, SESSION_CHECK_WAIT_MS))])
  }

  if (!isSettingsWindow) {
    // Links wait for the first navigation: its guard's redirect (to the sign-in page, say) would otherwise
    // override a link pushed while it runs. Not awaited, so a slow session check cannot delay the handshake.
    void router
      .isReady()
      .catch(() => {})
      .then(() =>
        setupDeepLinks((route) => {
          if (/^https?:\/\//i.test(route)) void openExternal(route)
          else if (route.startsWith('/')) void router.push(route).catch(() => {})
        }),
      )
  }

  wireAppEvents(router)

  void Promise.resolve()
    .then(() => reregisterPush())
    .catch(() => {})

  await liveUiReady(runtimeConfig.appVersion).catch(() => {})

  if (!isSettingsWindow) {
    if (isDesktop) onUiUpdateReady((_version, notes) => showNewVersionToast(notes))
    else startManifestPoll({ appVersion: runtimeConfig.appVersion, onNewVersion: showNewVersionToast })
  }
}

void start()
