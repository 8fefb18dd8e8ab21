// The site's service worker: it stores every file of this build in a cache of its own and answers
// from it first, so that the game plays offline. The build writes BUILD above this file: a
// version that changes with every build, and the site's files. A new build's worker stores the
// new files and takes over at once, so that the next visit gets the new build; a tab still open
// on an older build keeps getting that build's files (its content-named ones and its data alike)
// until it is reloaded, and a build's cache goes once no open tab runs it.
'use strict';

const worker = /** @type {ServiceWorkerGlobalScope} */ (/** @type {unknown} */ (self));
// Sites at other paths of the same origin keep caches of their own.
const CACHE_PREFIX = `gobbler ${worker.registration.scope} `;
const CACHE = `${CACHE_PREFIX}${BUILD.version}`;
// Which build each open tab started with: its client id, and the version as the answer.
const TABS = `gobbler tabs ${worker.registration.scope}`;

/** @param {string} clientId */
const tabEntry = (clientId) => new Request(`${worker.registration.scope}gobbler-tab/${encodeURIComponent(clientId)}`);

/**
 * The cache of the build the tab started with; this build's for a tab it does not know.
 * @param {string} clientId
 */
async function cacheOf(clientId) {
  const version = clientId ? await (await caches.open(TABS)).match(tabEntry(clientId)) : undefined;
  return caches.open(version ? `${CACHE_PREFIX}${await version.text()}` : CACHE);
}

/**
 * Every build's cache that no open tab runs goes, but this build's; so do the tabs closed since.
 * @param {string} opening  a tab whose page is on its way, not yet among the open ones
 */
async function dropUnusedBuilds(opening = '') {
  const open = new Set((await worker.clients.matchAll({ includeUncontrolled: true, type: 'window' })).map((client) => client.id));
  open.add(opening);
  const tabs = await caches.open(TABS);
  const used = new Set([CACHE]);
  for (const entry of await tabs.keys()) {
    const clientId = decodeURIComponent(new URL(entry.url).pathname.split('/').pop() ?? '');
    const version = await tabs.match(entry);
    if (open.has(clientId) && version) used.add(`${CACHE_PREFIX}${await version.text()}`);
    else await tabs.delete(entry);
  }
  for (const name of await caches.keys())
    if (name.startsWith(CACHE_PREFIX) && !used.has(name)) await caches.delete(name);
}

worker.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // From the server: the browser's HTTP cache may still hold an older build's file.
    await cache.addAll(BUILD.files.map((name) => new Request(name, { cache: 'no-cache' })));
    await worker.skipWaiting();
  })());
});

// The tabs it takes over that no worker served their page (the first visit) run this build: the
// server's, as this worker stored it.
worker.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const tabs = await caches.open(TABS);
    for (const client of await worker.clients.matchAll({ includeUncontrolled: true, type: 'window' }))
      if (!(await tabs.match(tabEntry(client.id)))) await tabs.put(tabEntry(client.id), new Response(BUILD.version));
    await dropUnusedBuilds();
    await worker.clients.claim();
  })());
});

// The page by its folder's address or with the test mode's options is index.html, of this build:
// the tab it opens runs this build from now on. Any other file comes from the build the asking
// tab runs; a file the build did not make (a test's input script) from the server.
worker.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const url = new URL(event.request.url);
  const scope = new URL(worker.registration.scope);
  const page = url.origin === scope.origin && (url.pathname === scope.pathname || url.pathname === `${scope.pathname}index.html`);
  event.respondWith((async () => {
    if (page) {
      const stored = await (await caches.open(CACHE)).match(`${scope.pathname}index.html`);
      if (stored && event.resultingClientId) {
        await (await caches.open(TABS)).put(tabEntry(event.resultingClientId), new Response(BUILD.version));
        event.waitUntil(dropUnusedBuilds(event.resultingClientId));
      }
      return stored ?? fetch(event.request);
    }
    const stored = await (await cacheOf(event.clientId)).match(event.request);
    return stored ?? fetch(event.request);
  })());
});
