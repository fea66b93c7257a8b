// The page's service worker: keeps one complete set of the game's files so it plays offline.
// web/stage.py writes the build's name and its file list (with each file's SHA-256) in here, so a
// new build is a new worker: it fetches the whole new set, checks every file against its digest,
// and only when all are there takes over and deletes the sets of older builds. A failed or mixed
// download (a deployment still being copied) leaves the old set serving, untouched.
'use strict';
const BUILD = '@LUMI_BUILD@';
const FILES = @LUMI_FILES@;
const PREFIX = 'lumi-';
const CACHE = PREFIX + BUILD;
const NAMES = new Set(FILES.map((file) => file.name));

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

async function fetchChecked(file) {
  // Checked with the server first, so the copy the page itself just downloaded is not fetched a
  // second time; one that is not this build's (an HTTP cache that kept an old one) is fetched again.
  let digest = '';
  for (const mode of ['no-cache', 'reload']) {
    const response = await fetch(new Request(file.name, { cache: mode }));
    if (!response.ok) throw new Error(`${file.name}: the server answered ${response.status}`);
    digest = hex(await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer()));
    if (digest === file.sha256) return response;
  }
  throw new Error(`${file.name} is not this build's (${digest})`);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const responses = await Promise.all(FILES.map(fetchChecked));
    const cache = await caches.open(CACHE);
    try {
      await Promise.all(FILES.map((file, i) => cache.put(file.name, responses[i])));
    } catch (error) {
      await caches.delete(CACHE);  // never half a set under this build's name
      throw error;
    }
    // The page registers this worker only once the game has loaded everything, so the running
    // game never mixes files of two builds; the next reload starts the new build whole.
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    await self.clients.claim();
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    }
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const name = url.pathname.slice(scope.pathname.length) || 'index.html';
  if (!NAMES.has(name)) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    return (await cache.match(name)) || fetch(request);
  })());
});
