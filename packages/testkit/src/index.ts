// One kit for every suite that needs a devserver: the devserver tests, the browser suite, the desktop suite.
export { call, signIn, type CallInit, type CallResult, type Tokens } from './api.ts'
export * from './control.ts'
export { REPO, WEB_DIST, startDevserver, type DevserverOptions, type StartedDevserver } from './devserver.ts'
export { alive, childPids, freePort, spawnGroup, stopGroup, waitForOutput, waitUntil } from './process.ts'
export * from './users.ts'
export { medianP95Line, percentile } from './stats.ts'
