// Start-up. The order matters: tokens before the session check, the router before mounting, and the
// ready handshake with the shell last, once the page is on screen.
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
import { setBoardIssueHooks } from '@/features/boards'
import { issueBoardHooks } from '@/features/issues'

// Board cards open in the app's issue sheet, and a board files new issues through the new-issue sheet.
setBoardIssueHooks(issueBoardHooks)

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

  await initTokenStorage()
  wireApiSession()

  app.config.globalProperties.$api = $api

  const auth = useAuthStore(pinia)
  watch(
    () => auth.user?.id,
    (id, previous) => {
      // Another person's data must never show from the cache.
      if (previous && id !== previous) clearAll()
    },
  )

  // The session check runs on; the guard waits for the same check. Mounting waits for it only so long,
  // so a slow server cannot hold back the boot handshake and get a healthy copy rolled back.
  if (auth.hasTokens) {
    await Promise.race([auth.checkAuth().catch(() => false), new Promise((r) => setTimeout(r, SESSION_CHECK_WAIT_MS))])
  }

  const router = createAppRouter()
  app.use(router)
  if (!isDesktop) installChunkReloadRecovery(router)
  app.mount('#app')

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
