import { after, before } from 'node:test'
import { launchApp, type App, type LaunchOptions } from './app.ts'

/** The shell for the enclosing suite: launched, its page loaded, before the tests; always closed after them. */
export function appForSuite(options: LaunchOptions = {}): { app: App } {
  const suite = {} as { app: App }
  before(async () => {
    suite.app = await launchApp(options)
    await suite.app.waitForPage()
  })
  after(async () => {
    await suite.app?.close()
  })
  return suite
}
