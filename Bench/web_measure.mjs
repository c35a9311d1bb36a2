// The page in Debian's chromium (playwright-core from Tests/web/node_modules): the start on a
// phone's CPU and line, cold and warm (the second visit served by the service worker), what it
// costs on the network and on the main thread, and the start's own steps; Lighthouse 12 mobile
// (Bench/web/node_modules, which only `tools/street web-bench` installs); then load to the first
// painted title frame on faster lines, the bundle's size, the page's memory after walking the
// town, idle CPU on the title and the frames over 16 ms. Prints tables ready for BENCHMARKS.md;
// a measurement, not a test.
//
//   node Bench/web_measure.mjs [SITE]      SITE: the assembled page (default build/web/site)
//   STREET_WEB_RUNS (5) loads of each kind, STREET_LIGHTHOUSE_RUNS (3; 0 leaves it out),
//   STREET_WEB_PARTS (all of them: phone,lighthouse,first,walk,loads,idle) the parts to run
//
// "first": the bytes a first visit brings before the title is playable, file by file. "walk":
// the walk of the town at two phones' sizes, and the renderer's memory after it beside a bare
// page's (one canvas the size of the game's, drawing the title's picture), measured in the same
// run: Chromium's own figure for the renderer process (its private footprint, from a memory
// dump after a collection).
//
// The site is served from 127.0.0.1 by tools/web/serve.py, as `tools/street web` serves it: the
// assembly's brotli or gzip copies as the browser asks, the hashed files cacheable for ever, so a
// second load in the same profile is the warm case.
import { existsSync, readFileSync, readdirSync, statSync, mkdtempSync, rmSync } from 'node:fs';
import { join, relative, normalize, dirname, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { tmpdir } from 'node:os';
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { serveSite } from '../Tests/web/site-server.mjs';

const root = normalize(join(dirname(fileURLToPath(import.meta.url)), '..'));
const require = createRequire(join(root, 'Tests/web/package.json'));
const { chromium } = require('playwright-core');

if (process.argv.includes('--help')) {
  const head = readFileSync(fileURLToPath(import.meta.url), 'utf8').split('\n');
  console.log(head.slice(0, head.findIndex((line) => !line.startsWith('//'))).map((line) => line.slice(3)).join('\n'));
  process.exit(0);
}
const site = normalize(process.argv[2] || join(root, 'build/web/site'));
const PARTS = new Set((process.env.STREET_WEB_PARTS || 'phone,lighthouse,first,walk,loads,idle').split(','));
const RUNS = Number(process.env.STREET_WEB_RUNS || 5);
const LIGHTHOUSE_RUNS = Number(process.env.STREET_LIGHTHOUSE_RUNS ?? 3);
const PHONE = { viewport: { width: 540, height: 960 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true };
// The start is measured on a phone of today's size, at its device pixels.
const START_PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
// A phone's CPU is this much slower than this machine's.
const PHONE_CPU = 4;
// The start's line: 9 Mbit/s with 150 ms round trips; the earlier measure's: 20 Mbit/s, 20 ms.
const PHONE_NETWORK = { offline: false, latency: 150, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8 };
const SLOW_NETWORK = { offline: false, latency: 20, downloadThroughput: (20e6 / 8), uploadThroughput: (20e6 / 8) };
// Main-thread tasks longer than this hold up input (Lighthouse's and the Long Tasks API's line).
const LONG_TASK_MS = 50;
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

// Every file of the site as the server sends it: raw, and its gzip and brotli copies that the
// assembly keeps beside it (the file itself where it has none: compressed already, or no smaller).
const copyOf = (path, suffix, raw) => (existsSync(path + suffix) ? readFileSync(path + suffix) : raw);
const bundle = filesOf(site).filter((path) => !/\.(br|gz)$/.test(path)).map((path) => {
  const raw = readFileSync(path);
  return { url: '/' + relative(site, path).split(sep).join('/'), raw, gzip: copyOf(path, '.gz', raw), br: copyOf(path, '.br', raw) };
});

// --- the page ----------------------------------------------------------------------------------

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-quic', '--enable-precise-memory-info'],
});
// '/blank' (seedStore) is not in the site: the server's small 404 page is a page of the site's
// origin that does not run the game.
const server = await serveSite(site);

// Nothing due and (a player's pause) the pictures near what is shown made ready ahead.
const settled = (page) => page.waitForFunction(
  () => window.street && window.street.state !== 'loading' &&
    (window.street.state !== 'running' || (window.street.idle && window.street.ahead?.done !== false)),
  null, { timeout: 120000, polling: 100 });

// The network's conditions apply without this session enabling the Network domain: a second
// session that does makes the page keep a copy of every response, which lengthens the task that
// finishes a large one (the module's data: 23 ms becomes 42 ms at 4x).
async function throttle(page, slow, network = SLOW_NETWORK) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: slow ? PHONE_CPU : 1 });
  if (slow) await cdp.send('Network.emulateNetworkConditions', network);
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

// --- the start on a phone ------------------------------------------------------------------

// The bytes that came over the network for the requests of `context` (the pages' and the
// service worker's) while `during()` runs, as the browser saw them: compressed bodies and
// headers; what the worker or the browser's cache answered costs none.
async function networkBytes(context, during) {
  let bytes = 0;
  const sizes = [];
  const finished = (request) =>
    sizes.push((async () => {
      const response = await request.response();
      if (!response || response.fromServiceWorker()) return;
      const { responseHeadersSize, responseBodySize } = await request.sizes();
      bytes += Math.max(0, responseHeadersSize) + Math.max(0, responseBodySize);
    })().catch(() => {}));
  context.on('requestfinished', finished);
  try {
    const result = await during();
    await Promise.all(sizes);
    return { ...result, bytes };
  } finally {
    context.off('requestfinished', finished);
  }
}

// Main-thread tasks of the page from a trace: [{ at, ms }], `at` from the navigation's start.
// Only the outermost task of each nesting is taken.
function mainThreadTasks(events, url) {
  const start = events.find((e) => e.name === 'navigationStart' && e.args?.data?.documentLoaderURL?.startsWith(url));
  if (!start) throw new Error(`the trace has no navigation to ${url}`);
  const main = events.find((e) => e.ph === 'M' && e.name === 'thread_name' && e.args?.name === 'CrRendererMain' && e.pid === start.pid);
  const tasks = events.filter((e) => e.ph === 'X' && e.pid === start.pid && e.tid === main.tid && /^(ThreadControllerImpl::)?RunTask$/.test(e.name));
  tasks.sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const outer = [];
  for (const t of tasks) if (!outer.length || t.ts >= outer.at(-1).ts + outer.at(-1).dur) outer.push(t);
  return outer.map((t) => ({ at: (t.ts - start.ts) / 1000, ms: t.dur / 1000 }));
}

async function traced(page, during) {
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on('Tracing.dataCollected', (d) => events.push(...d.value));
  await cdp.send('Tracing.start', { categories: 'toplevel,blink.user_timing', transferMode: 'ReportEvents' });
  const result = await during();
  const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.end');
  await complete;
  await cdp.detach();
  return { ...result, events };
}

// Waits for the first title frame, then for the page to settle: nothing due, the pictures ahead
// made. Times from the navigation's start.
async function started(page) {
  await page.waitForFunction(() => window.street && (window.street.firstFrameAt || window.street.state === 'failed'), null, { timeout: 120000, polling: 20 });
  await settled(page);
  const seen = await page.evaluate(() => ({
    live: window.street.firstFrameAt,
    settled: performance.now(),
    fcp: performance.getEntriesByName('first-contentful-paint')[0]?.startTime,
    steps: window.street.steps,
    state: window.street.state,
    message: window.street.message,
  }));
  if (seen.state === 'failed') throw new Error(`the page failed: ${seen.message}`);
  return seen;
}

// Per run, a fresh profile: the cold visit (traced: its main-thread tasks from the first paint
// until it settled), the service worker left to install, then the second visit.
async function phoneStarts() {
  const runs = [];
  for (let run = 0; run < RUNS; run++) {
    const context = await browser.newContext(START_PHONE);
    const page = await context.newPage();
    await throttle(page, true, PHONE_NETWORK);
    const cold = await networkBytes(context, () =>
      traced(page, async () => {
        await page.goto(server.url);
        const seen = await started(page);
        // The worker installs once the game runs and the page is idle: what it fetches is part of a
        // first visit.
        const worker = await page.evaluate(() => Promise.race([
          navigator.serviceWorker?.ready.then((r) => new Promise((resolve) => {
            const active = r.active;
            if (active?.state === 'activated') return resolve(true);
            active?.addEventListener('statechange', () => active.state === 'activated' && resolve(true));
          })),
          new Promise((resolve) => setTimeout(() => resolve(false), 30000)),
        ]));
        return { ...seen, worker };
      }));
    const tasks = mainThreadTasks(cold.events, server.url).filter((t) => t.at >= cold.fcp && t.at <= cold.settled);
    await page.close();

    const second = await context.newPage();
    await throttle(second, true, PHONE_NETWORK);
    const warm = await networkBytes(context, async () => {
      await second.goto(server.url);
      return started(second);
    });
    runs.push({ cold, warm, longest: Math.max(0, ...tasks.map((t) => t.ms)), over: tasks.filter((t) => t.ms > LONG_TASK_MS).length, tasks: tasks.length });
    await context.close();
  }
  return runs;
}

// Lighthouse 12's mobile run (its own simulated phone and line) in a chromium of its own.
async function lighthouseRuns() {
  const bench = createRequire(join(root, 'Bench/web/package.json'));
  let lighthouse, launcher;
  try {
    lighthouse = (await import(bench.resolve('lighthouse'))).default;
    launcher = await import(bench.resolve('chrome-launcher'));
  } catch (e) {
    throw new Error(`Lighthouse is not installed in Bench/web (tools/street web-bench installs it): ${e.message}`);
  }
  const runs = [];
  for (let run = 0; run < LIGHTHOUSE_RUNS; run++) {
    const chrome = await launcher.launch({
      chromePath: process.env.CHROMIUM || '/usr/bin/chromium',
      chromeFlags: ['--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run'],
    });
    try {
      const { lhr } = await lighthouse(server.url, { port: chrome.port, output: 'json', logLevel: 'error', onlyCategories: ['performance'] });
      if (lhr.runtimeError) throw new Error(`Lighthouse: ${lhr.runtimeError.code} ${lhr.runtimeError.message}`);
      runs.push({ fcp: lhr.audits['first-contentful-paint'].numericValue, tbt: lhr.audits['total-blocking-time'].numericValue, version: lhr.lighthouseVersion });
    } finally {
      await chrome.kill();
    }
  }
  return runs;
}

// Each step of the start (start.js) over the cold runs: the median of its main-thread time, of
// the tasks it took and of its longest task.
function stepTable(runs) {
  const names = [...new Set(runs.flatMap((r) => r.cold.steps.map((s) => s.name)))];
  return names.map((name) => {
    const of = (key) => median(runs.map((r) => r.cold.steps.find((s) => s.name === name)?.[key] ?? 0));
    return { name, ms: of('ms'), tasks: of('tasks'), longest: of('longest'), wall: of('wall') };
  });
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

// Chromium's memory of the renderer process that runs `page`, from a memory dump after a
// collection: its private footprint (what the system counts against it) and what its canvases,
// its script heap and its allocators hold, in bytes.
async function rendererMemory(page) {
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on('Tracing.dataCollected', (d) => events.push(...d.value));
  await cdp.send('Tracing.start', {
    transferMode: 'ReportEvents',
    traceConfig: { includedCategories: ['disabled-by-default-memory-infra', 'blink.user_timing'], memoryDumpConfig: { triggers: [] } },
  });
  // The page's mark names its process in the trace.
  await page.evaluate(() => performance.mark('street: memory dump'));
  const { success } = await cdp.send('Tracing.requestMemoryDump', { deterministic: true, levelOfDetail: 'detailed' });
  const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.end');
  await complete;
  await cdp.detach();
  const pid = events.find((e) => e.name === 'street: memory dump')?.pid;
  // The process's dump may come in several events: its totals in one, its allocators in others.
  const dumps = events.filter((e) => e.ph === 'v' && e.pid === pid).map((e) => e.args?.dumps ?? {});
  const totals = dumps.find((d) => d.process_totals)?.process_totals;
  if (!success || !totals) throw new Error('the memory dump has no figure for the page\'s renderer');
  const allocators = Object.assign({}, ...dumps.map((d) => d.allocators ?? {}));
  const size = (name) => parseInt(allocators[name]?.attrs?.size?.value ?? '0', 16);
  return {
    footprint: parseInt(totals.private_footprint_bytes, 16),
    canvas: size('canvas'), v8: size('v8'), malloc: size('malloc'), partitions: size('partition_alloc'), blink: size('blink_gc'),
    imageCache: size('web_cache') + size('cc'),
  };
}

// A bare page beside the game's: one canvas the size of the game's, drawing the title's picture,
// on the site's origin; its renderer's memory once it has painted.
async function barePage(phone) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  await page.goto(server.url + 'blank');
  const title = bundle.find((f) => /^\/title\.[0-9a-f]+\.webp$/.test(f.url))?.url;
  if (!title) throw new Error('the site has no title picture for the bare page to draw');
  await page.setContent(`<!doctype html><meta name="viewport" content="width=device-width, initial-scale=1">
    <style>html,body{margin:0;height:100%;background:#000}canvas{display:block;width:100vw;height:100vh}</style><canvas></canvas>`);
  await page.evaluate(async (src) => {
    const canvas = document.querySelector('canvas');
    const box = canvas.getBoundingClientRect();
    canvas.width = Math.round(box.width * devicePixelRatio);
    canvas.height = Math.round(box.height * devicePixelRatio);
    const image = new Image();
    image.src = src;
    await image.decode();
    const scale = Math.min(canvas.width / image.width, canvas.height / image.height);
    const g = canvas.getContext('2d');
    g.drawImage(image, (canvas.width - image.width * scale) / 2, (canvas.height - image.height * scale) / 2, image.width * scale, image.height * scale);
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  }, title);
  const memory = await rendererMemory(page);
  await context.close();
  return memory;
}

// The bytes a first visit brings before the title is playable (the first frame painted with
// all its pictures), file by file as the browser saw them: compressed bodies and headers
// (Resource Timing's transfer sizes), in a fresh profile on the phone.
async function firstVisitBytes() {
  const context = await browser.newContext(START_PHONE);
  const page = await context.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => window.street && (window.street.firstFrameAt || window.street.state === 'failed'), null, { timeout: 120000, polling: 20 });
  await settled(page);
  const seen = await page.evaluate(() => ({
    at: window.street.firstFrameAt,
    files: [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')]
      .map((r) => ({ url: new URL(r.name).pathname, bytes: r.transferSize, body: r.encodedBodySize, end: r.responseEnd })),
  }));
  await context.close();
  const before = seen.files.filter((f) => f.end <= seen.at);
  return { before, after: seen.files.filter((f) => f.end > seen.at), bytes: before.reduce((n, f) => n + f.bytes, 0) };
}

// Memory after all views were walked and painted, and the frames' own times on the way.
async function walk(phone = PHONE) {
  const context = await browser.newContext(phone);
  await seedStore(context, DOORS_OPEN);
  const page = await context.newPage();
  const cdp = await throttle(page, false);
  await page.addInitScript(() => {
    window.streetFrames = [];
    Object.defineProperty(window, 'street', {
      configurable: true,
      set(stats) {
        window.streetPeakPixels = 0;
        stats.onFrame = (ms) => {
          window.streetFrames.push({ ms, painted: stats.paints > 0 });
          window.streetPeakPixels = Math.max(window.streetPeakPixels, stats.pictures?.pixels ?? 0);
        };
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
  const renderer = await rendererMemory(page);
  // What of it the renderer gives back when the system runs short (its caches, its free lists).
  await cdp.send('Memory.simulatePressureNotification', { level: 'critical' });
  await page.waitForTimeout(1000);
  const pressed = await rendererMemory(page);
  const memory = await page.evaluate(() => ({
    wasm: window.street.wasmBytes(),
    jsHeap: performance.memory.usedJSHeapSize,
    rasterPixels: window.street.pictures.pixels,
    peakPixels: window.streetPeakPixels,
    budget: window.street.pictures.budget,
    encodedBytes: window.street.pictures.encodedBytes ?? 0,
    decoded: window.street.pictures.decoded ?? 0,
    forFrames: window.street.pictures.rasterisedForFrames ?? 0,
    encodings: window.street.pictures.encodings ?? 0,
    // Pictures a frame had to rasterise itself (the first frame's included).
    inFrames: window.street.pictures.rasterisedInFrames ?? window.street.pictures.rasterised,
    rasterised: window.street.pictures.rasterised,
    frames: window.streetFrames,
  }));
  await context.close();
  // The first frame is the first that painted (turns before it wait for the title's pictures).
  const firstPainted = memory.frames.findIndex((f) => f.painted);
  const after = memory.frames.slice(firstPainted + 1).map((f) => f.ms);
  return { views: views.size, heap: heap.usedSize, renderer, pressed, ...memory, longest: Math.max(...after), over: after.filter((ms) => ms > 16).length, first: memory.frames[firstPainted].ms, count: after.length };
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

const phone = PARTS.has('phone') ? await phoneStarts() : null;
const lighthouse = PARTS.has('lighthouse') && LIGHTHOUSE_RUNS > 0 ? await lighthouseRuns() : [];
const first = PARTS.has('first') ? await firstVisitBytes() : null;
// The walk at both phones, each beside the bare page at the same size.
const walks = [];
if (PARTS.has('walk')) for (const p of [PHONE, START_PHONE]) walks.push({ phone: p, walked: await walk(p), bare: await barePage(p) });
const walked = walks[0]?.walked;
const fast = PARTS.has('loads') ? await loads(false) : null;
const slow = PARTS.has('loads') ? await loads(true) : null;
const quiet = PARTS.has('idle') ? await idle() : null;
await browser.close();
await server.close();

const of = (runs, pick) => median(runs.map(pick));
const range = (runs, pick, format) => {
  const values = runs.map(pick).sort((a, b) => a - b);
  return `${format(median(values))} (${format(values[0])} to ${format(values.at(-1))})`;
};
const phoneName = `${START_PHONE.viewport.width} x ${START_PHONE.viewport.height} at ${START_PHONE.deviceScaleFactor} device pixels to one`;
if (phone) {
  console.log(`The start on a phone: CPU ${PHONE_CPU}x slower, ${PHONE_NETWORK.downloadThroughput * 8 / 1e6} Mbit/s with ${PHONE_NETWORK.latency} ms round trips, ${phoneName}, served by tools/web/serve.py; median of ${RUNS} runs (lowest to highest)\n`);
  console.log('| measure | page | goal |\n|---|---|---|');
  const phoneRows = [
    ["the HTML's title painted (first contentful paint), cold", range(phone, (r) => r.cold.fcp, ms), '0.5 s'],
    ['the live title (window.street.firstFrameAt), cold', range(phone, (r) => r.cold.live, ms), '2.5 s'],
    ['the live title, warm (the second visit, served by the service worker)', range(phone, (r) => r.warm.live, ms), '0.5 s'],
    ['bytes from the network, second visit', range(phone, (r) => r.warm.bytes, (b) => `${Math.round(b)} B`), '0'],
    ['bytes from the network, first visit (compressed, the service worker\'s fill included)', range(phone, (r) => r.cold.bytes, mb), '1.0 MB'],
    [`longest main-thread task from the first paint until the page settled (of ${of(phone, (r) => r.tasks)} tasks)`, range(phone, (r) => r.longest, (v) => `${v.toFixed(1)} ms`), `${LONG_TASK_MS} ms`],
    [`main-thread tasks over ${LONG_TASK_MS} ms in that time`, range(phone, (r) => r.over, (v) => `${v}`), '0'],
    ['the service worker active after the first visit', `${phone.filter((r) => r.cold.worker).length} of ${phone.length} runs`, 'all'],
  ];
  if (lighthouse.length) {
    phoneRows.push([`Lighthouse ${lighthouse[0].version} mobile: first contentful paint (${lighthouse.length} runs)`, range(lighthouse, (r) => r.fcp, ms), '1.0 s']);
    phoneRows.push([`Lighthouse ${lighthouse[0].version} mobile: total blocking time`, range(lighthouse, (r) => r.tbt, ms), '50 ms']);
  }
  for (const row of phoneRows) console.log(`| ${row.join(' | ')} |`);

  console.log(`\nThe start's steps (start.js), cold, the same phone (median of ${RUNS} runs): main-thread time, the tasks it took, its longest task, and its wall time from its start to its end ("game: X" are the module's own pieces)\n`);
  console.log('| step | main thread | tasks | longest task | wall |\n|---|---|---|---|---|');
  for (const step of stepTable(phone)) console.log(`| ${step.name} | ${step.ms.toFixed(1)} ms | ${step.tasks} | ${step.longest.toFixed(1)} ms | ${step.name.includes(': ') ? '-' : ms(step.wall)} |`);
}

if (first) {
  console.log(`\nA first visit before the title is playable (${phoneName}, a fresh profile): the bytes of each file in by the first frame painted with all its pictures, compressed, headers included\n`);
  console.log('| file | bytes |\n|---|---|');
  const name = (url) => url.replace(/\.[0-9a-f]{10}\./, '.').replace(/^\/$/, '/ (index.html)').slice(1) || 'index.html';
  for (const f of [...first.before].sort((a, b) => b.bytes - a.bytes)) console.log(`| ${name(f.url)} | ${kb(f.bytes)} |`);
  console.log(`| all ${first.before.length} files (the bare page's figures are below, beside the walk's) | ${kb(first.bytes)} (goal: at most 800 kB: ${(first.bytes / 1000).toFixed(0)} kB) |`);
  console.log(`\nIn after it: ${first.after.map((f) => `${name(f.url)} ${kb(f.bytes)}`).join(', ') || 'nothing'}.`);
}

if (walks.length) {
  console.log('\nThe walk of the town, every view painted (a player\'s pause after each step); the renderer\'s memory after it beside a bare page\'s (one canvas the size of the game\'s drawing the title\'s picture), the same run\n');
  const name = (p) => `${p.viewport.width} x ${p.viewport.height}, DPR ${p.deviceScaleFactor}`;
  console.log(`| measure | ${walks.map((w) => name(w.phone)).join(' | ')} | goal |\n|---|${walks.map(() => '---|').join('')}---|`);
  const row = (label, pick, goal = '-') => console.log(`| ${label} | ${walks.map(pick).join(' | ')} | ${goal} |`);
  row('renderer memory after the walk (private footprint)', (w) => mb(w.walked.renderer.footprint), 'at most 120 MB at DPR 3');
  row('the same after a critical memory-pressure signal (what it gives back when the phone runs short)', (w) => mb(w.walked.pressed.footprint));
  row('the bare page\'s renderer memory', (w) => mb(w.bare.footprint));
  row('the walk against the bare page', (w) => `${(w.walked.renderer.footprint / w.bare.footprint).toFixed(2)}x`);
  row('of it: canvases (the page\'s and its pictures\')', (w) => `${mb(w.walked.renderer.canvas)} (bare: ${mb(w.bare.canvas)})`);
  row('of it: script heap / malloc / partitions / Blink\'s heap / image caches', (w) => [w.walked.renderer.v8, w.walked.renderer.malloc, w.walked.renderer.partitions, w.walked.renderer.blink, w.walked.renderer.imageCache].map(mb).join(' / '));
  row('pictures kept as rasters after the walk (4 bytes a pixel) / the budget', (w) => `${mb(w.walked.rasterPixels * 4)} / ${mb(w.walked.budget * 4)}`);
  row('the most pictures held as rasters during the walk', (w) => mb(w.walked.peakPixels * 4));
  row('pictures kept encoded after the walk (in the browser\'s blob store)', (w) => mb(w.walked.encodedBytes));
  row('the module\'s memory / JS heap (CDP, after a collection)', (w) => `${mb(w.walked.wasm)} / ${mb(w.walked.heap)}`);
  row('pictures rasterised inside a frame / for a frame that waited, in tasks of their own / decoded for one', (w) => `${w.walked.inFrames} / ${w.walked.forFrames} / ${w.walked.decoded} (${w.walked.rasterised} rasters kept, ${w.walked.encodings} encoded forms made)`);
  row('longest frame of the walk after the first painted', (w) => `${w.walked.longest.toFixed(2)} ms (${w.walked.count} frames)`, '16 ms');
  row('frames of the walk over 16 ms', (w) => `${w.walked.over}`, '0');
  row('the first painted frame (the title)', (w) => `${w.walked.first.toFixed(2)} ms`);
}

if (fast && slow && quiet && walked) {
  console.log(`\nThe page in Chromium (${RUNS} runs each, 540 x 960 at 2 device pixels per CSS pixel)\n`);
  console.log('| measure | page | goal |\n|---|---|---|');
  const rows = [
    ['first title frame, loopback, cold cache (median)', ms(fast.cold), '-'],
    ['first title frame, loopback, warm cache (median)', ms(fast.warm), '-'],
    [`first title frame, CPU ${PHONE_CPU}x slower, 20 Mbit/s, cold cache (median)`, ms(slow.cold), '-'],
    [`first title frame, CPU ${PHONE_CPU}x slower, 20 Mbit/s, warm cache (median)`, ms(slow.warm), 'under 1 s'],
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
}

console.log('\n| file | raw | gzip | brotli |\n|---|---|---|---|');
const big = bundle.filter((f) => !f.url.startsWith('/pictures/') && !f.url.startsWith('/views/'));
const rest = bundle.filter((f) => !big.includes(f));
const sum = (files, key) => files.reduce((n, f) => n + f[key].length, 0);
for (const f of big.sort((a, b) => b.raw.length - a.raw.length)) console.log(`| ${f.url.slice(1)} | ${kb(f.raw.length)} | ${kb(f.gzip.length)} | ${kb(f.br.length)} |`);
if (rest.length) console.log(`| ${rest.length} other files | ${kb(sum(rest, 'raw'))} | ${kb(sum(rest, 'gzip'))} | ${kb(sum(rest, 'br'))} |`);
console.log(`| all ${bundle.length} files | ${mb(sum(bundle, 'raw'))} | ${mb(sum(bundle, 'gzip'))} | ${mb(sum(bundle, 'br'))} |`);
console.log('\nGoal: the compressed bundle under 1.5 MB.');
