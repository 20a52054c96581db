// A pull request in the real shell: opened from the inbox's "Open pull request", then merged.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { launchApp, makeProfile, startDevserver, waitUntil, type App, type Profile, type StartedDevserver } from '../lib/index.ts'

const present = (app: App, selector: string) =>
  app.browser.execute((s: string) => !!document.querySelector(s), selector) as Promise<boolean>
const hasText = (app: App, text: string) =>
  app.browser.execute((t: string) => document.body.innerText.includes(t), text) as Promise<boolean>
/** Clicks the first element matching the selector whose text includes the given text. */
const clickText = (app: App, selector: string, text: string) =>
  app.browser.execute(
    (s: string, t: string) => {
      const el = [...document.querySelectorAll<HTMLElement>(s)].find((x) => x.innerText.includes(t))
      el?.click()
      return !!el
    },
    selector,
    text,
  ) as Promise<boolean>

describe('pull request in the shell', () => {
  let server: StartedDevserver
  let profile: Profile
  let app: App
  let repoId = ''

  before(async () => {
    server = await startDevserver()
    const tokens = await server.signIn('olivia')
    repoId = (await server.call('/__dev/state')).body.pulls.pulls.find((p: { number: number }) => p.number === 231).repo_id
    profile = makeProfile('qb-e2e-pulls-')
    app = await launchApp({ profile, server: server.url })
    await app.waitForPage()
    await app.call(
      'TokenService',
      'Save',
      JSON.stringify({ access_token: tokens.access_token, refresh_token: tokens.refresh_token }),
    )
    await app.browser.execute(() => location.reload())
    await app.waitForPage()
    await waitUntil(() => present(app, '[data-app-frame], nav'), 20_000, 'the frame')
  })
  after(async () => {
    await app?.close()
    profile?.remove()
    await server?.stop()
  })

  test('opens from the inbox and merges', async () => {
    await app.browser.execute(() => void (location.hash = '#/notifications'))
    await waitUntil(
      () => clickText(app, '[data-notification-row]', 'requested your review on acme/storefront#231'),
      20_000,
      'the review request in the inbox',
    )
    await waitUntil(() => clickText(app, '[data-notification-detail] a', 'Open pull request'), 20_000, 'Open pull request')
    await waitUntil(
      async () => ((await app.browser.execute(() => location.hash)) as string) === `#/pulls/${repoId}/231`,
      15_000,
      'the pull request route',
    )
    await waitUntil(() => hasText(app, 'Cache product images at the edge'), 20_000, 'the pull request page')
    await waitUntil(() => hasText(app, 'This pull request can be merged automatically.'), 20_000, 'the merge box')
    await app.screenshot('pulls-desktop-conversation')

    await waitUntil(() => clickText(app, 'section[aria-label="Merge"] button', 'merge'), 10_000, 'the merge button')
    await waitUntil(() => clickText(app, '[role="dialog"] button', 'Confirm merge'), 10_000, 'Confirm merge')
    await waitUntil(() => hasText(app, 'Merged by olivia'), 20_000, 'the merged state')
    await app.screenshot('pulls-desktop-merged')
    const pull = (
      await server.call(`/project-repos/${repoId}/pulls/231`, { token: (await server.signIn('olivia')).access_token })
    ).body.data
    assert.deepEqual([pull.state, pull.merged_by?.login], ['merged', 'olivia'])
  })
})
