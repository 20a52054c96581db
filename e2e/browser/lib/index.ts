// The browser suite's harness: the test kit (devserver, control API, sign-ins) and what needs a browser.
export * from '@quillbank/testkit'
export * from './browser.ts'
export * from './session.ts'
export * from './stats.ts'
