// Service worker of the web client. It handles no requests and caches nothing; it exists for push
// notifications, and takes over at once so a new copy applies without waiting for tabs to close.
self.addEventListener('install', () => {
  self.skipWaiting()
})

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim())
})
