// The served page's service worker: it keeps the page, its program and its icons in the
// browser, so that once visited the page opens with no network. What it keeps is one
// build's, under that build's version: the page and its wasm always come from the same build,
// and a new build, once the browser has fetched this file anew, takes the place of the old.
'use strict';
const KEPT = 'quillmark-@PAGE_VERSION@';
const FILES = [@PAGE_FILES@];
const PAGE = FILES[0];

self.addEventListener('install', event => {
  event.waitUntil(caches.open(KEPT).then(cache => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

// An earlier build's files go once this one is in charge.
self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(name => name.startsWith('quillmark-') && name !== KEPT)
                                    .map(name => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// What it keeps, from the browser (a page's query, such as ?clock=, names the same page);
// the rest from the network. Opening the folder itself opens the page.
self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  const own = url.origin === scope.origin && url.pathname === scope.pathname;
  event.respondWith(caches.open(KEPT).then(async cache => {
    const kept = await cache.match(own && request.mode === 'navigate' ? PAGE : request,
                                   { ignoreSearch: true });
    return kept || fetch(request);
  }));
});
