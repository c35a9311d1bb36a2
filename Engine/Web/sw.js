// The game's service worker: it keeps every file of the site, each checked against its SHA-256,
// so a second visit starts from here with no network at all. A new version is fetched whole in
// the background into a cache of its own and is taken only at a start (offline.js asks for it
// then), never under a running game.
//
// The site's assembly (tools/web/site_precache.py) writes SITE in: the version (a hash of this
// file and the list, so any change of any file is a new worker to the browser) and every file of
// the site by its path from here, with its size, its SHA-256 and whether its name carries its
// content hash.
const SITE = null;

if (!SITE) throw new Error('sw.js carries no list of files: serve the site as tools/web/assemble-site.py lays it out');

// Caches are named by the scope as well as the version, so two copies of the game on one origin
// never drop each other's files.
const PREFIX = `street ${self.registration.scope} `;
const CACHE = PREFIX + SITE.version;
const urlOf = (path) => new URL(path, self.location).href;
const LISTED = new Set(SITE.files.map((file) => urlOf(file.path)));
const INDEX = urlOf('index.html');
const TAKE_OVER = 'take over if alone';

self.addEventListener('install', (event) => event.waitUntil(install()));
self.addEventListener('activate', (event) => event.waitUntil(dropOlderVersions()));

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const key = keyOf(event.request);
  // Anything not of the site goes to the network as if there were no worker.
  if (key) event.respondWith(fromCache(key, event.request));
});

self.addEventListener('message', (event) => {
  if (event.data && event.data.ask === TAKE_OVER) event.waitUntil(takeOverIfAlone(event));
});

// Every listed file into this version's cache, or the version is not installed: a file that
// cannot be fetched, or whose bytes are not the listed ones (a host half way through a deploy),
// fails the install, and the version already running goes on serving, its cache untouched.
async function install() {
  // A cache of this version may be there already: what an install that was stopped half way
  // left, or the one in use, when a build comes back after another. It holds checked files
  // only, so it is filled over and kept.
  const existed = await caches.has(CACHE);
  const cache = await caches.open(CACHE);
  const results = await Promise.allSettled(SITE.files.map(async (file) => cache.put(urlOf(file.path), await fetchChecked(file))));
  const failed = results.filter((r) => r.status === 'rejected').map((r) => r.reason.message);
  // And every file must be in the cache that bears this version's name now: an older worker's
  // activation must not have dropped it meanwhile (see dropOlderVersions).
  const kept = new Set((await (await caches.open(CACHE)).keys()).map((request) => request.url));
  if (!failed.length && [...LISTED].some((url) => !kept.has(url))) failed.push('the new cache lost files while it was filled');
  if (failed.length) {
    if (!existed) await caches.delete(CACHE);
    throw new Error(`version ${SITE.version} not installed: ${failed.join('; ')}`);
  }
}

async function fetchChecked({ path, size, sha256, hashedName }) {
  // A name that carries its content cannot be stale in the HTTP cache, so the file the page has
  // just loaded is taken from there; any other file is revalidated with the server.
  const response = await fetch(urlOf(path), { cache: hashedName ? 'default' : 'no-cache' });
  if (!response.ok) throw new Error(`${path}: the server answered ${response.status}`);
  const bytes = await response.clone().arrayBuffer();
  if (bytes.byteLength !== size) throw new Error(`${path}: ${bytes.byteLength} bytes where the list has ${size}`);
  const digest = Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', bytes)), (b) => b.toString(16).padStart(2, '0')).join('');
  if (digest !== sha256) throw new Error(`${path}: not the bytes the list has (SHA-256 ${digest})`);
  // A host that sends index.html by a redirect (to the folder's address): a navigation takes no
  // redirected response, so the bytes are kept as a plain one.
  return response.redirected ? new Response(bytes, { status: response.status, headers: response.headers }) : response;
}

// The cache's key for a request of the site's, or null. The page itself is also asked for by the
// scope's own address, with a query (`?set=...`) or none; a query on a file changes nothing on a
// static host, and none here.
function keyOf(request) {
  const at = new URL(request.url);
  at.search = '';
  at.hash = '';
  if (request.mode === 'navigate' && at.href === self.registration.scope) return INDEX;
  return LISTED.has(at.href) ? at.href : null;
}

// The response straight from the cache, as the cache has it: the wasm keeps its application/wasm
// type, so the module's glue compiles it by streaming, and a browser that keeps compiled code
// can keep it with the cache's entry.
async function fromCache(key, request) {
  const cached = await (await caches.open(CACHE)).match(key);
  // Missing only when the browser has dropped the cache: the network, as without a worker.
  return cached || fetch(request);
}

// A version is activated only when no page runs the one before (every window of the game is
// closed, or the one that starts is alone and reloads before any of its game code runs), so
// nothing can still ask for the older files: their caches go. While a newer version is being
// installed, nothing goes (its cache, half filled, is one of them): its own activation drops them.
async function dropOlderVersions() {
  if (self.registration.installing) return;
  for (const name of await caches.keys()) {
    if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
  }
}

// Asked by a page that starts while this version waits (offline.js): this version answers
// whether that page is the site's only window, and when it is, takes over on the page's go. The
// page sends the go only if the answer reached it in time, so a page that has started on the
// version it had is never taken over; with no go (the page gave up waiting) this version waits on.
const GO_MS = 10000;
async function takeOverIfAlone(event) {
  const windows = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
  const alone = windows.every((client) => client.id === event.source.id);
  const port = event.ports[0];
  port.postMessage({ alone });
  if (!alone) return;
  const go = await new Promise((resolve) => {
    const timer = setTimeout(resolve, GO_MS, false);
    port.onmessage = (answer) => {
      clearTimeout(timer);
      resolve(answer.data?.go === true);
    };
  });
  port.close();
  if (go) await self.skipWaiting();
}
