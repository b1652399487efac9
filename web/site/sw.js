// The page offline: the service worker fetches this build's files into a cache named after the
// build when it installs. The network answers first, so that a page online gets what the
// server has; without it the cache answers, a navigation with the page itself. A new build
// (another BUILD) installs its own cache and removes the older ones.
// (tools/offline-cache.mjs writes BUILD and FILES above this text.)
const PREFIX = 'phone-sim-';

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(PREFIX + BUILD);
    await cache.addAll(FILES.map((file) => new Request(file, { cache: 'no-cache' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(PREFIX) && name !== PREFIX + BUILD) await caches.delete(name);
  })());
});

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(fetch(request).catch(async (error) => {
    const cache = await caches.open(PREFIX + BUILD);
    const cached = await cache.match(request.mode === 'navigate' ? './' : request);
    if (!cached) throw error;
    return cached;
  }));
});
