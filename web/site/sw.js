// The page's service worker: it keeps the files of one build in a cache of
// their own, so that a reload works without the network. web/build.sh writes
// the build's version (a digest of the site's files) and the file list in
// place of the two markers below; a new build is a new version, whose
// worker caches the new files and drops the old cache.
const VERSION = '@FC_SITE_VERSION@';
const FILES = [@FC_SITE_FILES@];
const CACHE = `font-converter-${VERSION}`;
const PREFIX = 'font-converter-';

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Past the browser's HTTP cache: every file of this very build. Without
    // the network (gone right after the page loaded), the files the page has
    // just loaded are in the HTTP cache: taken from there.
    await Promise.all(FILES.map(async (file) => {
      let response = null;
      try {
        response = await fetch(new Request(file, { cache: 'reload' }));
      } catch {
        response = null;
      }
      if (!response || !response.ok) response = await fetch(new Request(file, { cache: 'only-if-cached', mode: 'same-origin' }));
      if (!response.ok) throw new Error(`${file}: ${response.status}`);
      await cache.put(file, response);
    }));
    // Nothing of the page is loaded later on demand, so a page still open on
    // the old files is not hurt when this worker takes over at once.
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The page itself under any query ('?x=1') or as its folder ('./').
    const key = request.mode === 'navigate' ? new URL('./', self.location).href : url.href;
    const kept = await cache.match(key, { ignoreSearch: request.mode === 'navigate' });
    return kept || fetch(request);
  })());
});
