// Keeps every file of the page, so that it starts with no network after the
// first visit. The cache is named by the build's contents: a new build is
// fetched whole, then replaces the old one. The speech module, which only a
// word list with words of a family's own needs, is kept when the page first
// fetches it; once kept, a new build fetches its own with the rest.
'use strict';
const kCache = '@CACHE@';
const kFiles = @FILES@;
const kOnDemand = @ON_DEMAND@;

function isOnDemand(url) {
  const path = new URL(url).pathname;
  return kOnDemand.some((file) => path.endsWith('/' + file));
}

// True if an older build's cache holds the speech module: this family uses it.
function speechKept(names) {
  return Promise.all(names.filter((n) => n.startsWith('tuvo-') && n !== kCache)
    .map((n) => caches.open(n).then((cache) => cache.match(kOnDemand[kOnDemand.length - 1], { ignoreSearch: true }))))
    .then((hits) => hits.some(Boolean))
    .catch(() => false);
}

self.addEventListener('install', (event) => {
  // Checked with the server (a copy the browser holds already costs a 304): the
  // files of this build, never older copies.
  event.waitUntil(caches.keys().then(speechKept).then((speech) => {
    const files = speech ? kFiles.concat(kOnDemand) : kFiles;
    const fresh = files.map((file) => new Request(file, { cache: 'no-cache' }));
    return caches.open(kCache).then((cache) => cache.addAll(fresh));
  }).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('tuvo-') && n !== kCache).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

// The page's own files from the cache (the address's query, such as ?trace,
// does not matter), the speech module kept there as it first comes in;
// anything else from the network as usual.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(kCache).then((cache) =>
      cache.match(request, { ignoreSearch: true }).then((hit) => {
        if (hit) return hit;
        return fetch(request).then((response) => {
          if (response.ok && isOnDemand(request.url)) cache.put(request, response.clone()).catch(() => {});
          return response;
        });
      })));
});
