// The page in Debian's chromium (playwright-core from Tests/web/node_modules): load to the first
// painted title frame, the bundle's size, the page's memory after walking the town, idle CPU on
// the title and the frames over 16 ms. Prints a table; a measurement, not a test.
//
//   node Bench/web_measure.mjs [SITE]      SITE: the assembled page (default build/web/site)
//
// The site is served from 127.0.0.1 as a static server would serve it: compressed (brotli or
// gzip, as the browser asks) and cacheable, so a second load in the same profile is the warm case.
import { createServer } from 'node:http';
import { readFileSync, readdirSync, statSync, mkdtempSync, rmSync } from 'node:fs';
import { join, extname, relative, normalize, dirname, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { tmpdir } from 'node:os';
import { execFileSync } from 'node:child_process';
import { gzipSync, brotliCompressSync, constants as zlib } from 'node:zlib';
import { createRequire } from 'node:module';

const root = normalize(join(dirname(fileURLToPath(import.meta.url)), '..'));
const require = createRequire(join(root, 'Tests/web/package.json'));
const { chromium } = require('playwright-core');

const site = normalize(process.argv[2] || join(root, 'build/web/site'));
const RUNS = Number(process.env.STREET_WEB_RUNS || 5);
const PHONE = { viewport: { width: 540, height: 960 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true };
// The slow case: a phone's CPU (4x slower) on a 20 Mbit/s line with 20 ms round trips.
const SLOW_NETWORK = { offline: false, latency: 20, downloadThroughput: (20e6 / 8), uploadThroughput: (20e6 / 8) };
const WALK = join(root, 'Tests/scripts/walk_town.script');
// The walk starts from a store in which the shops are open (as the window's measurement does).
const DOORS_OPEN = ['doesHaveConSta', 'doesHaveJyuOn', 'doesHaveSKeyOn', 'doesHaveMKeyOn', 'doesHaveHKeyOn'];

// --- the bundle ------------------------------------------------------------------------------

function filesOf(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? filesOf(path) : [path];
  });
}

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.svg': 'image/svg+xml', '.data': 'application/octet-stream',
};

// Every file raw and compressed as a server would keep it (gzip -9, brotli at its best).
const bundle = filesOf(site).map((path) => {
  const raw = readFileSync(path);
  return {
    url: '/' + relative(site, path).split(sep).join('/'),
    raw,
    gzip: gzipSync(raw, { level: 9 }),
    br: brotliCompressSync(raw, { params: { [zlib.BROTLI_PARAM_QUALITY]: 11, [zlib.BROTLI_PARAM_SIZE_HINT]: raw.length } }),
    type: types[extname(path)] || 'application/octet-stream',
  };
});
const byUrl = new Map(bundle.map((f) => [f.url, f]));

function serve() {
  const server = createServer((req, res) => {
    const url = new URL(req.url, 'http://x').pathname;
    if (url === '/blank') return res.writeHead(200, { 'content-type': 'text/html' }).end('<!doctype html>');
    const file = byUrl.get(url === '/' ? '/index.html' : url);
    if (!file) return res.writeHead(404).end();
    const accepts = req.headers['accept-encoding'] || '';
    const [body, encoding] = /\bbr\b/.test(accepts) ? [file.br, 'br'] : /\bgzip\b/.test(accepts) ? [file.gzip, 'gzip'] : [file.raw, null];
    res.writeHead(200, {
      'content-type': file.type,
      'cache-control': 'max-age=3600',
      ...(encoding && { 'content-encoding': encoding }),
    });
    res.end(body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((r) => server.close(r)),
  })));
}

// --- the page ----------------------------------------------------------------------------------

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-quic', '--enable-precise-memory-info'],
});
const server = await serve();

// Nothing due and (a player's pause) the pictures near what is shown made ready ahead.
const settled = (page) => page.waitForFunction(
  () => window.street && window.street.state !== 'loading' &&
    (window.street.state !== 'running' || (window.street.idle && window.street.ahead?.done !== false)),
  null, { timeout: 120000, polling: 100 });

async function throttle(page, slow) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: slow ? 4 : 1 });
  await cdp.send('Network.enable');
  if (slow) await cdp.send('Network.emulateNetworkConditions', SLOW_NETWORK);
  return cdp;
}

// Navigation start to the first frame painted with all its pictures, and to the end of the last
// download before it, in ms.
async function firstFrame(page) {
  await page.goto(server.url);
  await page.waitForFunction(() => window.street && (window.street.firstFrameAt || window.street.state === 'failed'), null, { timeout: 120000, polling: 20 });
  const { at, filesIn, state, message } = await page.evaluate(() => ({
    at: window.street.firstFrameAt,
    filesIn: Math.max(...performance.getEntriesByType('resource').map((r) => r.responseEnd)),
    state: window.street.state,
    message: window.street.message,
  }));
  if (state === 'failed') throw new Error(`the page failed: ${message}`);
  return { at, filesIn };
}

// One cold load (a fresh profile: empty cache, no store) and one warm load (the same profile
// again, everything cached) per run.
async function loads(slow) {
  const cold = [], warm = [];
  for (let run = 0; run < RUNS; run++) {
    const context = await browser.newContext(PHONE);
    for (const into of [cold, warm]) {
      const page = await context.newPage();
      await throttle(page, slow);
      into.push(await firstFrame(page));
      await page.close();
    }
    await context.close();
  }
  const of = (runs, key) => median(runs.map((r) => r[key]));
  return { cold: of(cold, 'at'), warm: of(warm, 'at'), coldFiles: of(cold, 'filesIn'), warmFiles: of(warm, 'filesIn') };
}

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
}

// Puts a store file into the page's IndexedDB copy, from a page of the same origin that does
// not run the game (so nothing copies over it).
async function seedStore(context, keys) {
  const dir = mkdtempSync(join(tmpdir(), 'street-web-'));
  const path = join(dir, 'progress.sqlite3');
  execFileSync('sqlite3', [path,
    'CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL CHECK (value IN (0, 1)));' +
    keys.map((k) => `INSERT INTO progress VALUES('${k}', 1);`).join('')]);
  const file = [...readFileSync(path)];
  rmSync(dir, { recursive: true });
  const page = await context.newPage();
  await page.goto(server.url + 'blank');
  await page.evaluate((bytes) => new Promise((resolve, reject) => {
    const open = indexedDB.open('street', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('files');
    open.onsuccess = () => {
      const tx = open.result.transaction('files', 'readwrite');
      tx.objectStore('files').put({ file: new Uint8Array(bytes), log: null, copied: Date.now() }, 'progress');
      tx.oncomplete = () => { open.result.close(); resolve(); };
      tx.onerror = () => reject(tx.error);
    };
    open.onerror = () => reject(open.error);
  }), file);
  await page.close();
}

// The walk script cut at each press and tap (the back arrows), so that every view it reaches is
// painted before the next, as a player's taps come one at a time.
function walkSteps() {
  const steps = [];
  for (const line of readFileSync(WALK, 'utf8').split('\n')) {
    if (/^\s*(#|$)/.test(line)) continue;
    if (/^(press|tap)\b/.test(line) || !steps.length) steps.push([]);
    steps.at(-1).push(line);
  }
  return steps.map((lines) => lines.join('\n') + '\n');
}

// Memory after all views were walked and painted, and the frames' own times on the way.
async function walk() {
  const context = await browser.newContext(PHONE);
  await seedStore(context, DOORS_OPEN);
  const page = await context.newPage();
  const cdp = await throttle(page, false);
  await page.addInitScript(() => {
    window.streetFrames = [];
    Object.defineProperty(window, 'street', {
      configurable: true,
      set(stats) {
        stats.onFrame = (ms) => window.streetFrames.push({ ms, painted: stats.paints > 0 });
        Object.defineProperty(window, 'street', { value: stats, writable: true, configurable: true });
      },
    });
  });
  await page.goto(server.url);
  await settled(page);
  const views = new Set();
  for (const step of walkSteps()) {
    const result = await page.evaluate((text) => window.street.script(text), step);
    if (!result.passed) throw new Error(`the walk stopped at\n${step}${result.error}`);
    for (const m of step.matchAll(/^expect view (\d+)/gm)) views.add(m[1]);
    // The script moved the game on without the page's loop: a resize has it paint again.
    await page.evaluate(() => window.dispatchEvent(new Event('resize')));
    await settled(page);
  }
  await cdp.send('HeapProfiler.collectGarbage');
  const heap = await cdp.send('Runtime.getHeapUsage');
  const memory = await page.evaluate(() => ({
    wasm: window.street.wasmBytes(),
    jsHeap: performance.memory.usedJSHeapSize,
    rasterPixels: window.street.pictures.pixels,
    // Pictures a frame had to rasterise itself (the first frame's included).
    inFrames: window.street.pictures.rasterisedInFrames ?? window.street.pictures.rasterised,
    rasterised: window.street.pictures.rasterised,
    frames: window.streetFrames,
  }));
  await context.close();
  // The first frame is the first that painted (turns before it wait for the title's pictures).
  const firstPainted = memory.frames.findIndex((f) => f.painted);
  const after = memory.frames.slice(firstPainted + 1).map((f) => f.ms);
  return { views: views.size, heap: heap.usedSize, ...memory, longest: Math.max(...after), over: after.filter((ms) => ms > 16).length, first: memory.frames[firstPainted].ms, count: after.length };
}

// CPU the page's tasks took over 10 s on the untouched title, as a share of one core.
async function idle() {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const cdp = await throttle(page, false);
  await cdp.send('Performance.enable');
  await page.goto(server.url);
  await settled(page);
  await page.waitForTimeout(2000);
  const task = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const turns = () => page.evaluate(() => window.street.turns);
  const [t0, n0] = [await task(), await turns()];
  await page.waitForTimeout(10000);
  const [t1, n1] = [await task(), await turns()];
  await context.close();
  return { percent: ((t1 - t0) / 10) * 100, turns: n1 - n0 };
}

const ms = (v) => `${Math.round(v)} ms`;
const mb = (bytes) => `${(bytes / 1e6).toFixed(2)} MB`;
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;

const walked = await walk();
const fast = await loads(false);
const slow = await loads(true);
const quiet = await idle();
await browser.close();
await server.close();

console.log(`The page in Chromium (${RUNS} runs each, 540 x 960 at 2 device pixels per CSS pixel)\n`);
console.log('| measure | page | goal |\n|---|---|---|');
const rows = [
  ['first title frame, loopback, cold cache (median)', ms(fast.cold), '-'],
  ['first title frame, loopback, warm cache (median)', ms(fast.warm), '-'],
  ['first title frame, CPU 4x slower, 20 Mbit/s, cold cache (median)', ms(slow.cold), '-'],
  ['first title frame, CPU 4x slower, 20 Mbit/s, warm cache (median)', ms(slow.warm), 'under 1 s'],
  ['the same, cold / warm: the last file in (median)', `${ms(slow.coldFiles)} / ${ms(slow.warmFiles)}`, '-'],
  [`memory after walking ${walked.views} views: JS heap (CDP, after a collection)`, mb(walked.heap), '-'],
  ['the same: JS heap (performance.memory)', mb(walked.jsHeap), '-'],
  ['the same: the module\'s memory (HEAP8.length)', mb(walked.wasm), '-'],
  ['the same: pictures kept rasterised (4 bytes a pixel, not in the heaps)', mb(walked.rasterPixels * 4), '-'],
  [`pictures rasterised inside frames during the walk (of ${walked.rasterised} rasterised)`, `${walked.inFrames}`, '-'],
  [`longest frame of the walk after the first (${walked.count} frames, ${walked.over} over 16 ms)`, `${walked.longest.toFixed(2)} ms`, '16 ms'],
  ['the first frame of the walk (the title from nothing)', `${walked.first.toFixed(2)} ms`, '-'],
  [`idle CPU, untouched title, 10 s (${quiet.turns} frames)`, `${quiet.percent.toFixed(2)} %`, 'under 0.5 % of a core'],
];
for (const row of rows) console.log(`| ${row.join(' | ')} |`);

console.log('\n| file | raw | gzip | brotli |\n|---|---|---|---|');
const big = bundle.filter((f) => !f.url.startsWith('/pictures/') && !f.url.startsWith('/views/'));
const rest = bundle.filter((f) => !big.includes(f));
const sum = (files, key) => files.reduce((n, f) => n + f[key].length, 0);
for (const f of big.sort((a, b) => b.raw.length - a.raw.length)) console.log(`| ${f.url.slice(1)} | ${kb(f.raw.length)} | ${kb(f.gzip.length)} | ${kb(f.br.length)} |`);
if (rest.length) console.log(`| ${rest.length} other files | ${kb(sum(rest, 'raw'))} | ${kb(sum(rest, 'gzip'))} | ${kb(sum(rest, 'br'))} |`);
console.log(`| all ${bundle.length} files | ${mb(sum(bundle, 'raw'))} | ${mb(sum(bundle, 'gzip'))} | ${mb(sum(bundle, 'br'))} |`);
console.log('\nGoal: the compressed bundle under 1.5 MB.');
