// korvelin-worker.js: the page's service worker, which lets it play offline and be installed as
// an app. It keeps the site whole in one cache named by its build and answers the page's requests
// from that cache alone, so that a page, its modules and korvelin.wasm are always of one build:
//   install  - every file korvelin-site.js lists (the build writes it) fetched and taken only
//              when its SHA-256 is the listed one: a site changed while it was being cached fails
//              the install, which the browser tries again at its next look
//   waiting  - a new build's worker waits while a page of the old one is open; the page asks it
//              to take over ('take-over') when no game is in progress (korvelin-update.js), and
//              it does when that page is the only one of the site open
//   activate - the caches of this site's other builds removed
//   fetch    - the site's page (its folder, index.html, any query) and files from the cache;
//              anything else (a flight of ?flight=, another folder) from the network
'use strict';

importScripts('korvelin-site.js');

const site = self.korvelinSite;
const scope = self.registration.scope;
// The cache of this site (its scope) and build: another site on the same origin keeps its own.
const kSitePrefix = `korvelin ${scope} `;
const cacheName = `${kSitePrefix}${site.build} ${site.digest.slice(0, 16)}`;
const listed = new Set(site.files.map((f) => f.path));
const urlOf = (path) => new URL(path, scope).href;

async function sha256(bytes) {
  const sum = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(sum, (b) => b.toString(16).padStart(2, '0')).join('');
}

async function fill() {
  // Every file fetched and checked before any is kept: the cache holds one build or none.
  const fetched = await Promise.all(site.files.map(async ({ path, sha256: listedSum }) => {
    const response = await fetch(urlOf(path), { cache: 'no-store' });
    if (!response.ok) throw new Error(`${path}: HTTP ${response.status}`);
    const bytes = await response.arrayBuffer();
    if (await sha256(bytes) !== listedSum) throw new Error(`${path} is not the listed one (the site changed meanwhile)`);
    return [path, new Response(bytes, { headers: response.headers })];
  }));
  const cache = await caches.open(cacheName);
  await Promise.all(fetched.map(([path, response]) => cache.put(urlOf(path), response)));
}

self.addEventListener('install', (event) => {
  event.waitUntil(fill().catch(async (e) => {
    await caches.delete(cacheName);
    throw e;
  }));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((n) => n.startsWith(kSitePrefix) && n !== cacheName).map((n) => caches.delete(n)))));
});

self.addEventListener('message', (event) => {
  if (event.data !== 'take-over' || !event.source) return;
  event.waitUntil((async () => {
    // Every page of the site, controlled by the old worker or by none.
    const pages = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
    const alone = pages.every((p) => p.id === event.source.id || !p.url.startsWith(scope));
    if (alone) await self.skipWaiting();
    event.source.postMessage({ tookOver: alone });
  })());
});

/// The listed file a request of the site asks for ('index.html' for the site's folder), or null.
function listedPath(request) {
  if (request.method !== 'GET' || !request.url.startsWith(scope)) return null;
  const path = new URL(request.url).pathname.slice(new URL(scope).pathname.length);
  let file;
  try {
    file = path === '' ? 'index.html' : decodeURIComponent(path);
  } catch {
    return null;  // no name of the site's
  }
  return listed.has(file) ? file : null;
}

self.addEventListener('fetch', (event) => {
  const path = listedPath(event.request);
  if (path === null) return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(urlOf(path)))
    .then((cached) => cached ?? fetch(event.request)));
});
