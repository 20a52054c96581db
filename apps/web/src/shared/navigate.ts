// Navigation for code that lives outside components (stores, the API client).
import type { Router } from 'vue-router'

let appRouter: Router | undefined

export function setAppRouter(router: Router | undefined) {
  appRouter = router
}

export function getAppRouter(): Router | undefined {
  return appRouter
}

export async function navigateTo(path: string): Promise<void> {
  if (appRouter) {
    await appRouter.push(path).catch(() => {})
    return
  }
  if (typeof window !== 'undefined') window.location.assign(path)
}

export function reloadPage() {
  window.location.reload()
}
