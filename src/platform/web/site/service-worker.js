// The site's service worker: it stores every file of this build in a cache of its own and answers
// from it first, so that the game plays offline. The build writes BUILD above this file: a
// version that changes with every build, and the site's files. A new build's worker stores the
// new files, takes over and drops the older builds' caches: the next visit gets the new build.
'use strict';

const worker = /** @type {ServiceWorkerGlobalScope} */ (/** @type {unknown} */ (self));
// Sites at other paths of the same origin keep caches of their own.
const CACHE_PREFIX = `gobbler ${worker.registration.scope} `;
const CACHE = `${CACHE_PREFIX}${BUILD.version}`;

worker.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // From the server: the browser's HTTP cache may still hold an older build's file.
    await cache.addAll(BUILD.files.map((name) => new Request(name, { cache: 'no-cache' })));
    await worker.skipWaiting();
  })());
});

worker.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(CACHE_PREFIX) && name !== CACHE) await caches.delete(name);
    await worker.clients.claim();
  })());
});

// The page by its folder's address or with the test mode's options is index.html; a file the
// build did not make (a test's input script) comes from the server.
worker.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const url = new URL(event.request.url);
  const scope = new URL(worker.registration.scope);
  const page = url.origin === scope.origin && (url.pathname === scope.pathname || url.pathname === `${scope.pathname}index.html`);
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const stored = await cache.match(page ? `${scope.pathname}index.html` : event.request, { ignoreSearch: page });
    return stored ?? fetch(event.request);
  })());
});
