// The page's service worker: it keeps the files of one build in a cache of
// their own, so that a reload works without the network. web/build.sh writes
// the build's version (a digest of the site's files), the file list and each
// file's SHA-256 in place of the three markers below; a new build is a new
// version, whose worker caches the new files and drops the old cache.
const VERSION = '@FC_SITE_VERSION@';
const FILES = [@FC_SITE_FILES@];
const DIGESTS = {@FC_SITE_DIGESTS@};
const CACHE = `font-converter-${VERSION}`;
const PREFIX = 'font-converter-';

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

// Whether a response holds the very bytes this build has under that name.
async function ofThisBuild(response, file) {
  if (!response.ok) return false;
  return hex(await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer())) === DIGESTS[file];
}

// A file of this build, fetched once on a first visit: the page loads every
// one of them while the worker installs, so the browser's HTTP cache holds
// them, or is receiving them, and they are taken from there, stale or not,
// without asking the server again (a request for a file still on its way
// waits for that download rather than starting another). Only what is
// missing there, or is another build's copy (a returning visitor's cache),
// is fetched from the server, past the HTTP cache.
async function fetchOfThisBuild(file) {
  const kept = await fetch(new Request(file, { cache: 'force-cache' })).catch(() => null);
  if (kept && (await ofThisBuild(kept, file))) return kept;
  const fresh = await fetch(new Request(file, { cache: 'reload' }));
  if (!(await ofThisBuild(fresh, file))) throw new Error(`${file} is not the file of build ${VERSION}`);
  return fresh;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // The page as its folder ('./') and as index.html are the same bytes,
    // fetched once and kept under both names.
    const byDigest = new Map();
    for (const file of FILES) {
      const digest = DIGESTS[file];
      if (!byDigest.has(digest)) byDigest.set(digest, fetchOfThisBuild(file));
    }
    const responses = await Promise.all(FILES.map(async (file) => (await byDigest.get(DIGESTS[file])).clone()));
    // All or nothing: a failed file leaves the earlier worker and its cache in charge.
    await Promise.all(FILES.map((file, i) => cache.put(file, responses[i])));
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
