// The site's service worker. It keeps every file of the site in a cache of
// its own version, so the page plays and analyses with the network off, and
// it serves them with the two headers that make the page cross-origin
// isolated (and so give it shared memory), which most static hosts cannot
// send. A new version of the site comes with a new cache name, filled from
// the network (never the browser's HTTP cache, which may hold the old
// version's files) when the new worker installs. The new worker then waits:
// a page that is open keeps the worker and the cache it started with, so an
// engine restarted mid-game loads the loader of the same version as the
// wasm it compiled. Only once every page of the site has closed does the new
// worker take over (and drop the old caches); claiming pages at that point
// only takes those opened before any worker ran, such as the first visit's.
// The build fills in CACHE and FILES (web/offline.mjs).
const CACHE = 'ostrel-dev';
const FILES = ['./'];

self.addEventListener('install', (event) => {
  const fresh = FILES.map((f) => new Request(f, { cache: 'reload' }));
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(fresh)));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((keys) =>
        Promise.all(keys.filter((k) => k.startsWith('ostrel-') && k !== CACHE).map((k) => caches.delete(k))),
      )
      .then(() => self.clients.claim()),
  );
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(answer(request));
});

// From the cache first; the network for anything else, or the page itself
// for a navigation that is neither cached nor reachable.
async function answer(request) {
  const cache = await caches.open(CACHE);
  let response = await cache.match(request, { ignoreSearch: true });
  if (!response) {
    try {
      response = await fetch(request);
    } catch (e) {
      response = request.mode === 'navigate' ? await cache.match('./') : undefined;
      if (!response) throw e;
    }
  }
  return isolated(response);
}

function isolated(response) {
  if (response.type === 'opaque' || response.status === 0) return response;
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  headers.set('Cross-Origin-Resource-Policy', 'same-origin');
  // The body here is already decoded: the server's encoding and length no
  // longer describe it.
  headers.delete('Content-Encoding');
  headers.delete('Content-Length');
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}
