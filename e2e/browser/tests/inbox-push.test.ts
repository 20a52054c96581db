import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import type { BrowserContext, CDPSession, Page, Worker } from 'playwright-core'
import { signInThroughApi, users } from '../lib/index.ts'
import { serverAndBrowser } from './frame-support.ts'

// There is no push service on these machines: the push event goes to the registered worker through the
// DevTools protocol, and clicks are dispatched inside the worker.

const env = serverAndBrowser()

interface Shown {
  title: string
  body: string
  tag: string
  icon: string
  badge: string
  data: { link: string }
}

/** A signed-in page whose worker the app registered on its own (push is enabled on the devserver). */
async function withWorker(): Promise<{
  page: Page
  context: BrowserContext
  worker: Worker
  cdp: CDPSession
  registrationId: string
}> {
  const { page, context } = await env.browser.newPage()
  await context.grantPermissions(['notifications'], { origin: env.ds.url })
  const workerSeen = context.waitForEvent('serviceworker')
  await signInThroughApi(page, users.owner, { baseUrl: env.ds.url, path: '/notifications' })
  const worker = await workerSeen
  assert.equal(worker.url(), `${env.ds.url}/sw.js`)
  await page.waitForFunction(() => !!navigator.serviceWorker.controller)
  const cdp = await context.newCDPSession(page)
  const registrations = new Promise<string>((resolve) =>
    cdp.on(
      'ServiceWorker.workerRegistrationUpdated',
      (e: { registrations: { registrationId: string; scopeURL: string; isDeleted?: boolean }[] }) => {
        const r = e.registrations.find((x) => x.scopeURL === `${env.ds.url}/` && !x.isDeleted)
        if (r) resolve(r.registrationId)
      },
    ),
  )
  await cdp.send('ServiceWorker.enable')
  return { page, context, worker, cdp, registrationId: await registrations }
}

async function push(w: { cdp: CDPSession; registrationId: string }, data: string) {
  await w.cdp.send('ServiceWorker.deliverPushMessage', { origin: env.ds.url, registrationId: w.registrationId, data })
}

// `again` re-delivers a tagged push once if nothing showed within 4 s: the DevTools delivery can be lost
// while the worker is starting, and the same tag replaces rather than adds a notification.
async function shown(page: Page, count: number, again?: () => Promise<void>): Promise<Shown[]> {
  const read = () =>
    page.evaluate(async () =>
      (await (await navigator.serviceWorker.ready).getNotifications()).map((n) => ({
        title: n.title,
        body: n.body,
        tag: n.tag,
        icon: n.icon,
        badge: n.badge,
        data: n.data,
      })),
    )
  const deadline = Date.now() + 10_000
  let retryAt = again ? Date.now() + 4_000 : Infinity
  for (;;) {
    const list = await read()
    if (list.length === count) return list
    if (Date.now() > retryAt) {
      retryAt = Infinity
      await again!()
    }
    if (Date.now() > deadline) throw new Error(`expected ${count} notifications, have ${JSON.stringify(list)}`)
    await page.waitForTimeout(50)
  }
}

/** Clicks the worker's first notification; `stubOpen` records windows it would open instead of opening them. */
function click(worker: Worker, opts: { stubOpen?: boolean; noWindows?: boolean } = {}) {
  return worker.evaluate(async ({ stubOpen, noWindows }) => {
    const sw = self as unknown as ServiceWorkerGlobalScope & { opened?: string[] }
    sw.opened = []
    // A click dispatched from here carries no user gesture, so the browser would refuse to open a window.
    if (stubOpen) sw.clients.openWindow = async (url: string | URL) => void sw.opened!.push(String(url)) as never
    if (noWindows) sw.clients.matchAll = (async () => []) as never
    const [n] = await sw.registration.getNotifications()
    const event = new NotificationEvent('notificationclick', { notification: n! })
    const work: Promise<unknown>[] = []
    const keep = event.waitUntil.bind(event)
    event.waitUntil = (p: Promise<unknown>) => (work.push(p), keep(p))
    sw.dispatchEvent(event)
    await Promise.all(work)
    return { opened: sw.opened, left: (await sw.registration.getNotifications()).length }
  }, opts)
}

describe('service worker', () => {
  it('shows a notification for a push, with defaults for what the payload leaves out', async () => {
    const w = await withWorker()
    const payload = JSON.stringify({ id: 42, title: 'Shop homepage is down', body: 'HTTP 502', link: '/incidents' })
    await push(w, payload)
    const [first] = await shown(w.page, 1, () => push(w, payload))
    assert.deepEqual(first, {
      title: 'Shop homepage is down',
      body: 'HTTP 502',
      tag: '42',
      icon: `${env.ds.url}/icon-192.png`,
      badge: `${env.ds.url}/icon-192.png`,
      data: { link: '/incidents' },
    })
    // Plain text is the body; the title and link fall back.
    await push(w, 'Something happened')
    const texts = await shown(w.page, 2)
    assert.ok(
      texts.some((n) => n.title === 'Quillbank' && n.body === 'Something happened' && n.tag === '' && n.data.link === '/'),
      JSON.stringify(texts),
    )
    await w.context.close()
  })

  it('on a click focuses the open window and takes it to the link', async () => {
    const w = await withWorker()
    const payload = JSON.stringify({ id: 'n1', title: 'Sprint 14 started', link: '/settings/notifications' })
    await push(w, payload)
    await shown(w.page, 1, () => push(w, payload))
    const result = await click(w.worker, { stubOpen: true })
    assert.deepEqual(result, { opened: [], left: 0 })
    await w.page.waitForURL(`${env.ds.url}/settings/notifications`)
    await w.page.getByRole('heading', { name: 'Notifications', level: 1 }).waitFor()
    await w.context.close()
  })

  it('on a click opens a window when none of its own is open, and outside addresses in a window of their own', async () => {
    const w = await withWorker()
    const payload = JSON.stringify({ id: 'n2', title: 'You were added to Berth booking', link: '/projects/abc' })
    await push(w, payload)
    await shown(w.page, 1, () => push(w, payload))
    assert.deepEqual(await click(w.worker, { stubOpen: true, noWindows: true }), {
      opened: [`${env.ds.url}/projects/abc`],
      left: 0,
    })

    const outside = JSON.stringify({
      id: 'n3',
      title: 'Review requested',
      link: 'https://git.brightforge.example/acme/storefront/pulls/231',
    })
    await push(w, outside)
    await shown(w.page, 1, () => push(w, outside))
    const before = w.page.url()
    assert.deepEqual(await click(w.worker, { stubOpen: true }), {
      opened: ['https://git.brightforge.example/acme/storefront/pulls/231'],
      left: 0,
    })
    assert.equal(w.page.url(), before)
    await w.context.close()
  })

  it('handles no requests and caches nothing', async () => {
    const w = await withWorker()
    const viaWorker: string[] = []
    w.page.on('response', (r) => {
      if (r.fromServiceWorker()) viaWorker.push(r.url())
    })
    await w.page.reload()
    await w.page.getByRole('heading', { name: 'Notifications', level: 1 }).waitFor()
    await w.page.evaluate(() => fetch('/ui-manifest.json').then((r) => r.text()))
    assert.deepEqual(viaWorker, [])
    assert.deepEqual(await w.page.evaluate(() => caches.keys()), [])
    await w.context.close()
  })
})
