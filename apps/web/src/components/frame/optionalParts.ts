// Parts of the frame that other areas provide. Each joins the frame as soon as its file exists.
import { defineAsyncComponent, type Component } from 'vue'

const palette = import.meta.glob<{ default: Component }>('./CommandPalette.vue')
const createMenu = import.meta.glob<{ default: Component }>('./CreateMenu.vue')
const bell = import.meta.glob<{ default: Component }>('../notification/NotificationBell.vue')

function first(mods: Record<string, () => Promise<{ default: Component }>>): Component | null {
  const load = Object.values(mods)[0]
  return load ? defineAsyncComponent(load) : null
}

export const CommandPalette = first(palette)
export const CreateMenu = first(createMenu)
/** The inbox's own bell, when it has one; the frame draws a plain one until then. */
export const InboxBell = first(bell)

// The desktop-notification poller of the inbox: started by the frame in the main window.
const desktopNotifications = import.meta.glob<{ useDesktopNotifications?: () => unknown }>(
  '../../composables/useDesktopNotifications.ts',
  { eager: true },
)
export const useDesktopNotificationsPoller: (() => unknown) | undefined = Object.values(desktopNotifications)[0]?.useDesktopNotifications
