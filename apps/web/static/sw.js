// Service worker of the web client. It handles no requests and caches nothing; it exists for push
// notifications, and takes over at once so a new copy applies without waiting for tabs to close.
self.addEventListener('install', () => {
  self.skipWaiting()
})

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim())
})

const ICON = '/icon-192.png'

/** The payload as JSON, or its text as the body when it is not JSON. */
function readPayload(data) {
  if (!data) return {}
  try {
    const value = data.json()
    return value && typeof value === 'object' ? value : { body: String(value) }
  } catch {
    return { body: data.text() }
  }
}

self.addEventListener('push', (event) => {
  const payload = readPayload(event.data)
  const title = typeof payload.title === 'string' && payload.title !== '' ? payload.title : 'Quillbank'
  const options = {
    body: typeof payload.body === 'string' ? payload.body : '',
    icon: ICON,
    badge: ICON,
    data: { link: typeof payload.link === 'string' && payload.link !== '' ? payload.link : '/' },
  }
  if (payload.id !== undefined && payload.id !== null && payload.id !== '') options.tag = String(payload.id)
  event.waitUntil(self.registration.showNotification(title, options))
})

async function openLink(link) {
  let target
  try {
    target = new URL(typeof link === 'string' && link !== '' ? link : '/', self.location.origin)
  } catch {
    target = new URL('/', self.location.origin)
  }
  // An outside address (a Gitea page) gets its own window; the app's window stays where it is.
  if (target.origin !== self.location.origin) {
    await self.clients.openWindow(target.href)
    return
  }
  const windows = await self.clients.matchAll({ type: 'window', includeUncontrolled: true })
  const client = windows.find((w) => new URL(w.url).origin === self.location.origin)
  if (!client) {
    await self.clients.openWindow(target.href)
    return
  }
  try {
    await client.focus()
  } catch {
    // focusing is refused without a user gesture; navigating still helps
  }
  if (typeof client.navigate === 'function') {
    try {
      await client.navigate(target.href)
      return
    } catch {
      // a window this worker does not control cannot be navigated: the page moves itself
    }
  }
  client.postMessage({ type: 'navigate', link: target.pathname + target.search + target.hash })
}

self.addEventListener('notificationclick', (event) => {
  event.notification.close()
  event.waitUntil(openLink(event.notification.data && event.notification.data.link))
})
