// The platform module: run-time facts, configuration and every operation that reaches the desktop shell.
import { createDesktopNotifier, type DesktopNotifier } from './notifier'
import * as operations from './platform'
import { isDesktop } from './runtime'
import { createDesktopUpdater, type DesktopUpdater } from './updater'

export { isDesktop, isMacDesktop, isSettingsWindow, serverOrigin, windowId } from './runtime'
export { runtimeConfig, type Release } from './config'
export { mode, isDark, type ColorMode } from './colorMode'
export { flushSecureStorage, initTokenStorage, secureTokenStorage } from './tokenStorage'
export * from './platform'
export type { UpdateInfo, UpdateRelease, UpdaterCallbacks } from './updater'
export type { DesktopNotification } from './notifier'

/** Every operation as one object, for code that passes the platform around. */
export const platform = operations

/** The shell's application updater; absent in a browser. */
export const desktopUpdater: DesktopUpdater | undefined = isDesktop ? createDesktopUpdater() : undefined

/** Desktop notifications; absent in a browser. */
export const desktopNotifier: DesktopNotifier | undefined = isDesktop ? createDesktopNotifier() : undefined
