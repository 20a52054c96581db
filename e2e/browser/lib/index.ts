export * from './devserver.ts'
export * from './browser.ts'
export * from './session.ts'
export * from './users.ts'
