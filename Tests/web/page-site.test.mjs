// The site as a real host sends it, through tools/web/serve.py (the server of `tools/street web`):
// the module's files under content-hashed names, in the coding the client takes and kept for
// ever; the page itself revalidated; nothing served from outside the site's folder.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { mkdtempSync, mkdirSync, writeFileSync, symlinkSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { open, phone, sharedBrowser, moduleBuilt } from './browser.mjs';
import { serveSite } from './site-server.mjs';

const skip = !moduleBuilt && 'the game module is not built (tools/street web)';
const shared = sharedBrowser({ skip });
const IMMUTABLE = 'public, max-age=31536000, immutable';

// A request as a client that is not a browser makes it: only the headers given, nothing decoded.
function get(base, path, { headers = {}, method = 'GET' } = {}) {
  return new Promise((resolve, reject) => {
    const { hostname, port } = new URL(base);
    const req = request({ hostname, port, path, method, headers, agent: false }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}

// The wasm's served name, as the served page refers to it.
async function wasmPath(base) {
  const page = (await get(base, '/')).body.toString();
  const name = page.match(/href="(street\.[0-9a-f]+\.wasm)"/)?.[1];
  assert.ok(name, 'index.html preloads the wasm under a content-hashed name');
  return '/' + name;
}

test('the page plays from the served site: the large files in brotli, kept for ever; the page revalidated', { skip }, async () => {
  const context = await shared.browser.newContext(phone);
  const responses = [];
  context.on('response', (r) => responses.push(r));
  const { page, errors } = await open(context, shared.server.url);
  assert.equal(await page.evaluate(() => window.street.state), 'running', 'the title comes');
  assert.equal(await page.evaluate(() => window.street.sound.arrival), true, 'the clips come after it');
  await page.waitForFunction(() => window.street.pictures.sceneFiles('views/v001.svg')?.length > 0, null, { timeout: 20000, polling: 100 }); // and the pictures
  assert.deepEqual(errors, []);
  const fromServer = responses.filter((r) => r.url().startsWith(shared.server.url)); // not the page's blob: URLs
  const sent = await Promise.all(fromServer.map(async (r) => ({ path: new URL(r.url()).pathname, ...(await r.allHeaders()) })));
  const hashed = sent.filter((r) => /\.[0-9a-f]{10}\.\w+$/.test(r.path));
  const names = new Set(hashed.map((r) => r.path.replace(/\.[0-9a-f]{10}\./, '.')));
  for (const name of ['/street.js', '/street.wasm', '/street.data', '/street-pictures.data', '/street-sounds.data', '/font/street-font.woff2']) assert.ok(names.has(name), `${name} is served under a hashed name`);
  for (const r of hashed) {
    assert.equal(r['cache-control'], IMMUTABLE, r.path);
    // Fonts and pictures are compressed formats already: they go as they are.
    assert.equal(r['content-encoding'], /\.(woff2|png|webp)$/.test(r.path) ? undefined : 'br', r.path);
  }
  for (const r of sent.filter((r) => !hashed.includes(r))) assert.equal(r['cache-control'], 'no-cache', r.path);
  const wasm = hashed.find((r) => r.path.endsWith('.wasm'));
  assert.equal(wasm['content-type'], 'application/wasm');
  const index = sent.find((r) => r.path === '/');
  assert.deepEqual([index['cache-control'], index['content-encoding']], ['no-cache', 'br']);
  await context.close();
});

test('each client gets the coding it takes, q-values weighed and q=0 refused, and the same bytes', { skip }, async () => {
  const base = shared.server.url;
  const path = await wasmPath(base);
  const identity = (await get(base, path)).body;
  const decode = { br: brotliDecompressSync, gzip: gunzipSync, undefined: (b) => b };
  const cases = [
    ['gzip, deflate, br, zstd', 'br'],
    ['gzip', 'gzip'],
    [undefined, undefined],
    ['br;q=0, gzip', 'gzip'],
    ['br;q=0.4, gzip;q=0.5', 'gzip'],
    ['*', 'br'],
    ['br;q=0, gzip;q=0', undefined],
    ['deflate', undefined],
  ];
  for (const [accepts, coding] of cases) {
    const r = await get(base, path, { headers: accepts === undefined ? {} : { 'accept-encoding': accepts } });
    const what = `Accept-Encoding: ${accepts}`;
    assert.equal(r.status, 200, what);
    assert.equal(r.headers['content-encoding'], coding, what);
    assert.equal(r.headers.vary, 'Accept-Encoding', what);
    assert.equal(r.headers['content-type'], 'application/wasm', what);
    assert.ok(decode[coding](r.body).equals(identity), `${what}: the body is the wasm`);
    assert.equal(r.headers['cache-control'], IMMUTABLE, what);
  }
  assert.ok(identity.subarray(0, 4).equals(Buffer.from('\0asm')), 'the uncompressed body is a wasm module');
});

test('index.html is revalidated: no-cache, and an unchanged one answers 304 to its ETag', { skip }, async () => {
  const base = shared.server.url;
  const first = await get(base, '/index.html', { headers: { 'accept-encoding': 'br' } });
  assert.deepEqual([first.status, first.headers['cache-control'], first.headers['content-type']], [200, 'no-cache', 'text/html; charset=utf-8']);
  const again = await get(base, '/index.html', { headers: { 'accept-encoding': 'br', 'if-none-match': first.headers.etag } });
  assert.deepEqual([again.status, again.body.length, again.headers.etag], [304, 0, first.headers.etag]);
  const otherCoding = await get(base, '/index.html', { headers: { 'if-none-match': first.headers.etag } });
  assert.equal(otherCoding.status, 200, 'the ETag names one coding of the file');
});

test('only the files of the site are served: no listing, nothing through .. or a symlink out', async () => {
  const work = mkdtempSync(join(tmpdir(), 'street-serve-'));
  const site = join(work, 'site');
  mkdirSync(join(site, 'sub'), { recursive: true });
  writeFileSync(join(site, 'index.html'), '<!doctype html>page');
  writeFileSync(join(site, 'sub', 'a.txt'), 'a');
  writeFileSync(join(work, 'secret.txt'), 'not for the web');
  symlinkSync(join(work, 'secret.txt'), join(site, 'out.txt'));
  const server = await serveSite(site);
  try {
    const cases = [
      ['/', 200], ['/sub/a.txt', 200], ['/index.html?set=a=b', 200],
      ['/../secret.txt', 404], ['/%2e%2e/secret.txt', 404], ['/sub/%2E%2E/%2e%2e/secret.txt', 404],
      ['/out.txt', 404], ['/sub', 404], ['/sub/', 404], ['/missing.js', 404], ['/%00', 404],
    ];
    for (const [path, status] of cases) {
      const r = await get(server.url, path);
      assert.equal(r.status, status, path);
      assert.ok(!r.body.includes('not for the web'), path);
    }
    const head = await get(server.url, '/sub/a.txt', { method: 'HEAD' });
    assert.deepEqual([head.status, head.headers['content-length'], head.body.length], [200, '1', 0]);
  } finally {
    await server.close();
    rmSync(work, { recursive: true, force: true });
  }
});
