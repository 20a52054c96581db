// Desktop notifications through the shell's notification service.
import { FRAMEWORK, callService } from './bridge'

export interface DesktopNotification {
  id: string
  title: string
  body: string
  link: string
}

const N = FRAMEWORK.notifications

export function createDesktopNotifier() {
  return {
    isAuthorized: async () => (await callService<boolean>(N.service, N.isAuthorized)) === true,
    requestAuthorization: async () => (await callService<boolean>(N.service, N.requestAuthorization)) === true,
    send: (n: DesktopNotification) =>
      callService<void>(N.service, N.send, { id: n.id, title: n.title, body: n.body, data: { link: n.link } }),
  }
}

export type DesktopNotifier = ReturnType<typeof createDesktopNotifier>
