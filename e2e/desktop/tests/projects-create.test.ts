// Creating a project in the real shell: the sheet from the project list, then the new project's overview.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import {
  DEMO_PASSWORD,
  hashOf,
  launchApp,
  signInWithForm,
  startDevserver,
  waitUntil,
  type App,
  type StartedDevserver,
} from '../lib/index.ts'

const hash = hashOf
const exists = (app: App, selector: string) =>
  app.browser.execute((s: string) => !!document.querySelector(s), selector) as Promise<boolean>

describe('creating a project', () => {
  let server: StartedDevserver
  let app: App

  before(async () => {
    server = await startDevserver()
    app = await launchApp({ server: server.url })
    await app.waitForPage()
    await signInWithForm(app, 'olivia', DEMO_PASSWORD)
  })
  after(async () => {
    await app?.close()
    await server?.stop()
  })

  test('creates a client project with a new repository and lands on its overview', async () => {
    const token = (await server.signIn('olivia')).access_token
    const clients = (await server.call<{ data: { id: string; name: string }[] }>('/clients', { token })).body.data
    const acme = clients.find((c) => c.name === 'Acme Outdoor')!
    await app.browser.execute((id: string) => void (location.hash = `#/projects?new=${id}`), acme.id)
    await waitUntil(() => exists(app, '[data-project-sheet] #project-name'), 15_000, 'the project sheet')
    await (await app.browser.$('#project-name')).setValue('Desktop launch')
    await waitUntil(
      async () => (await app.browser.$('[data-repo-preview]').getText()) === 'Creates brightforge/desktop-launch as private.',
      10_000,
      'the repository preview',
    )
    await (await app.browser.$('[data-project-sheet] button[type=submit]')).click()
    await waitUntil(async () => /^#\/projects\/[0-9a-f-]{36}$/.test(await hash(app)), 20_000, 'the new project')
    await waitUntil(() => exists(app, '[data-project-overview]'), 20_000, 'the overview')
    const heading = (await app.browser.execute(
      () => document.querySelector('h1[data-page-heading]')?.textContent ?? '',
    )) as string
    assert.match(heading, /Desktop launch/)
  })
})
