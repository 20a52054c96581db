// The desktop end-to-end harness: the real shell under WebKitWebDriver, the devserver, profiles.
export { launchApp, runShell, type App, type LaunchOptions } from './app.ts'
export { appForSuite } from './suite.ts'
export { startDevserver, type Devserver } from './devserver.ts'
export { makeProfile, type Profile } from './profile.ts'
export { QUILLBANK_BIN, ROOT, ARTIFACTS, artifactPath, builtVersion } from './paths.ts'
export { alive, waitUntil, freePort, stopGroup } from './process.ts'
export { brightest, nativeWindows, type NativeWindow } from './x11.ts'
