// The desktop end-to-end harness: the real shell under WebKitWebDriver, profiles, and the test kit's devserver.
export { launchApp, runShell, type App, type LaunchOptions } from './app.ts'
export { appForSuite } from './suite.ts'
export { hashOf, signInWithForm } from './signIn.ts'
export { makeProfile, type Profile } from './profile.ts'
export { QUILLBANK_BIN, ROOT, ARTIFACTS, artifactPath, builtVersion } from './paths.ts'
export { brightest, nativeWindows, type NativeWindow } from './x11.ts'
export { DEMO_PASSWORD, alive, freePort, startDevserver, stopGroup, waitUntil, type StartedDevserver } from '@quillbank/testkit'
