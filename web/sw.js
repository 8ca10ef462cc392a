// Keeps every file of the page, so that it starts with no network after the
// first visit. The cache is named by the build's contents: a new build is
// fetched whole, then replaces the old one.
'use strict';
const kCache = '@CACHE@';
const kFiles = @FILES@;

self.addEventListener('install', (event) => {
  // Checked with the server (a copy the browser holds already costs a 304): the
  // files of this build, never older copies.
  const fresh = kFiles.map((file) => new Request(file, { cache: 'no-cache' }));
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(fresh)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('tuvo-') && n !== kCache).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

// The page's own files from the cache (the address's query, such as ?trace,
// does not matter); anything else from the network as usual.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(kCache).then((cache) =>
      cache.match(request, { ignoreSearch: true }).then((hit) => hit || fetch(request))));
});
