// Serves the page on 127.0.0.1 and opens it in Debian's chromium through playwright-core.
// The page's folder is the site as tools/street lays it out (build/web/site); with
// `{ fake: true }` the same page with the stand-in module (fake-module.js) and its scene.
import { existsSync, mkdtempSync, readFileSync, readdirSync, writeFileSync, rmSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join, normalize, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { before, after } from 'node:test';
import { chromium } from 'playwright-core';
import { serveSite } from './site-server.mjs';

const root = normalize(join(dirname(fileURLToPath(import.meta.url)), '..', '..'));
// The page as tools/street lays it out (tools/web/assemble-site.py): the game's site, or with
// `fake` the same page with the stand-in module and its scene.
const sites = {
  real: process.env.STREET_SITE || join(root, 'build', 'web', 'site'),
  fake: process.env.STREET_FAKE_SITE || join(root, 'build', 'web', 'fake-site'),
};

export function siteFor(fake) {
  const dir = fake ? sites.fake : sites.real;
  if (!existsSync(join(dir, 'index.html'))) throw new Error(`the page is not assembled in ${dir} (tools/street web-browser-test does it)`);
  return dir;
}
// The module's wasm is there under its content-hashed name (street.<hash>.wasm).
export const moduleBuilt = existsSync(sites.real) && readdirSync(sites.real).some((name) => /^street\.[0-9a-f]+\.wasm$/.test(name));

// The site served by tools/web/serve.py, as `tools/street web` serves it: `{ url, close }`.
export async function serve({ fake = false } = {}) {
  return serveSite(siteFor(fake));
}

const browserOptions = {
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: [
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-quic', '--autoplay-policy=no-user-gesture-required',
  ],
};

export function launch() {
  return chromium.launch(browserOptions);
}

// A browser whose profile lives in `userDataDir`, kept when the browser is closed: what a
// player's browser keeps between two sessions (IndexedDB included).
export function launchPersistent(userDataDir, contextOptions) {
  return chromium.launchPersistentContext(userDataDir, { ...browserOptions, ...contextOptions });
}

// A phone: portrait 540 x 960 CSS pixels, touch, two device pixels to one.
// The server and the browser a test file's tests share: started before them (unless `skip`
// says they are skipped) and closed after them. `fake`: the page with the stand-in module.
export function sharedBrowser({ skip = false, fake = false } = {}) {
  const shared = { server: null, browser: null };
  before(async () => {
    if (skip) return;
    shared.server = await serve({ fake });
    shared.browser = await launch();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
  });
  return shared;
}

// The browser and both sites a test file's tests share: the stand-in module's (`fake`) and, when
// the module is built, the game's (`real`, else null); started before them, closed after them.
export function sharedSites() {
  const shared = { browser: null, fake: null, real: null };
  before(async () => {
    shared.browser = await launch();
    shared.fake = await serve({ fake: true });
    if (moduleBuilt) shared.real = await serve();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.fake?.close();
    await shared.real?.close();
  });
  return shared;
}

// Plays lines of the script language against the game in the page (window.street.script).
export const playScript = (page, script, options) =>
  page.evaluate(([s, o]) => window.street.script(s, o), [script, options]);

export const phone = { viewport: { width: 540, height: 960 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true };

// Opens the page in `context` and waits until the game runs with every picture in; the
// console's errors and the page's faults are collected in `errors`.
export async function open(context, url, { query = '' } = {}) {
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url + query);
  await settled(page);
  return { page, errors };
}

// Waits until the page has painted what the game shows and nothing more is due (polling by
// timer: a poll by animation frames would count as the page's frames).
export async function settled(page) {
  await page.waitForFunction(() => window.street && window.street.state !== 'loading' && (window.street.state !== 'running' || window.street.idle), null, { timeout: 20000, polling: 100 });
}

// The client position of a logical point (origin bottom-left) on the page's canvas.
export async function clientPoint(page, x, y) {
  return page.evaluate(([x, y]) => {
    const box = document.getElementById('screen').getBoundingClientRect();
    const scale = Math.min(box.width / 1080, box.height / 1920);
    const left = box.left + (box.width - 1080 * scale) / 2, top = box.top + (box.height - 1920 * scale) / 2;
    return { x: left + x * scale, y: top + (1920 - y) * scale };
  }, [x, y]);
}

export async function tapAt(page, x, y) {
  const at = await clientPoint(page, x, y);
  await page.touchscreen.tap(at.x, at.y);
}

// The native game (build/default/street), for the page to be compared with.
const nativeStreet = join(root, 'build', 'default', 'street');
export const nativeBuilt = existsSync(nativeStreet);

// Plays `script` in the native headless runner on a store of its own (a copy of `store`, the
// bytes of a store's file, when given) with `--set` lines `sets`. Returns what it printed, the
// screenshots its `screenshot` lines took (540 x 960 PNGs by name) and the store's keys.
export function runNative(script, { store, sets = [], args = [] } = {}) {
  const work = mkdtempSync(join(tmpdir(), 'street-native-'));
  try {
    const db = join(work, 'store.db');
    if (store) writeFileSync(db, store);
    writeFileSync(join(work, 'play.script'), script.endsWith('\n') ? script : script + '\n');
    const shotDir = join(work, 'shots');
    const trace = execFileSync(
      nativeStreet,
      ['--headless', '--script', join(work, 'play.script'), '--store', db, '--screenshots', shotDir, ...sets.flatMap((s) => ['--set', s]), ...args],
      { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'], maxBuffer: 64 << 20 },
    );
    const shots = {};
    if (existsSync(shotDir)) for (const f of readdirSync(shotDir)) shots[f] = readFileSync(join(shotDir, f));
    return { trace, shots, keys: storedKeys(db) };
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

// `key=value` lines of a store's progress, in key order; `file` is a path or a store's bytes.
export function storedKeys(file) {
  if (typeof file !== 'string') {
    const work = mkdtempSync(join(tmpdir(), 'street-keys-'));
    try {
      writeFileSync(join(work, 'copy.db'), file);
      return storedKeys(join(work, 'copy.db'));
    } finally {
      rmSync(work, { recursive: true, force: true });
    }
  }
  return execFileSync('sqlite3', [file, "select key || '=' || value from progress order by key"], { encoding: 'utf8' });
}

// A store's file holding `keys` (each true), as a saved game leaves it.
export function storeWith(keys) {
  const work = mkdtempSync(join(tmpdir(), 'street-seed-'));
  try {
    const db = join(work, 'seed.db');
    const rows = keys.map((k) => `('${k}', 1)`).join(', ');
    execFileSync('sqlite3', [db, `CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL CHECK (value IN (0, 1)));
      INSERT INTO progress VALUES ${rows};`]);
    return readFileSync(db);
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

// Reads (`file` undefined) or replaces the page's copy of the store in IndexedDB; the page
// must be open on the game's origin. Replacing takes effect at the next load.
export function pageStore(page, file) {
  return page.evaluate(
    (bytes) =>
      new Promise((resolve, reject) => {
        const request = indexedDB.open('street', 1);
        request.onerror = () => reject(request.error);
        request.onsuccess = () => {
          const files = request.result.transaction('files', bytes ? 'readwrite' : 'readonly').objectStore('files');
          const act = bytes ? files.put({ file: new Uint8Array(bytes) }, 'progress') : files.get('progress');
          act.onsuccess = () => resolve(bytes ? null : act.result && Array.from(act.result.file));
          act.onerror = () => reject(act.error);
        };
      }),
    file && Array.from(file),
  ).then((bytes) => bytes && Buffer.from(bytes));
}

// How far two PNGs of one size differ, both decoded by the browser behind `page`: the mean
// difference per channel (0-255) and the share of pixels that differ plainly (a summed RGB
// difference over 96: text rasterised by another engine differs only at its edges), and the
// mean difference of the worst 48 x 48 tile (a small picture missing or moved stands out there
// while the whole barely moves).
export async function difference(page, pngA, pngB) {
  return page.evaluate(async ([a, b]) => {
    const pixels = async (base64) => {
      const image = new Image();
      image.src = `data:image/png;base64,${base64}`;
      await image.decode();
      const canvas = new OffscreenCanvas(image.width, image.height);
      const g = canvas.getContext('2d');
      g.drawImage(image, 0, 0);
      return { w: image.width, h: image.height, data: smoothed(g.getImageData(0, 0, image.width, image.height)) };
    };
    // Each pixel the mean of the 3 x 3 around it: the antialiased edges of letters, which the
    // window's hinted rasteriser and the browser's set a little differently, mostly cancel out,
    // while anything set a pixel or more off still stands out.
    const smoothed = ({ data, width: w, height: h }) => {
      const out = new Uint8ClampedArray(data.length);
      for (let y = 0; y < h; ++y)
        for (let x = 0; x < w; ++x)
          for (let c = 0; c < 4; ++c) {
            let sum = 0, n = 0;
            for (let dy = -1; dy <= 1; ++dy)
              for (let dx = -1; dx <= 1; ++dx) {
                const xx = x + dx, yy = y + dy;
                if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                sum += data[(yy * w + xx) * 4 + c];
                n++;
              }
            out[(y * w + x) * 4 + c] = sum / n;
          }
      return out;
    };
    const [p, q] = [await pixels(a), await pixels(b)];
    if (p.w !== q.w || p.h !== q.h) return { mean: 255, plain: 1, size: `${p.w} x ${p.h} and ${q.w} x ${q.h}` };
    const tile = 48, across = Math.ceil(p.w / tile);
    const tiles = new Float64Array(across * Math.ceil(p.h / tile));
    let sum = 0, differing = 0;
    for (let i = 0; i < p.data.length; i += 4) {
      const d = Math.abs(p.data[i] - q.data[i]) + Math.abs(p.data[i + 1] - q.data[i + 1]) + Math.abs(p.data[i + 2] - q.data[i + 2]);
      sum += d;
      if (d > 96) differing++;
      const at = i / 4;
      tiles[Math.floor(at / p.w / tile) * across + Math.floor((at % p.w) / tile)] += d;
    }
    const n = p.data.length / 4;
    let worst = 0;
    for (const t of tiles) worst = Math.max(worst, t / (tile * tile) / 3);
    return { mean: sum / n / 3, plain: differing / n, worst };
  }, [pngA.toString('base64'), pngB.toString('base64')]);
}

// Whether a `difference` is within what the page and the window differ by when they show the
// same screen, and the measures in words. Measured, both smoothed, on the title, the screens of
// play and the texty screens (the opening, the new-game question, a hint, the ad stand-in):
// mean 0.2 to 1.4, 0 to 0.42 % plainly different, worst tile 5 to 12 (the letters' edges). The
// hint's text set 1 pixel lower gives 1.9, 1.56 % and 17, 2 pixels lower or to the right 2.7,
// 2.6 % and 25; the magnifier of an item slot left out or moved 10 pixels, worst tiles near 50.
export const alike = ({ mean, plain, worst }) => mean < 1.7 && plain < 0.008 && worst < 16;
export const described = ({ mean, plain, worst }) =>
  `mean difference ${mean.toFixed(2)}, ${(plain * 100).toFixed(2)} % of pixels plainly different, worst tile ${worst.toFixed(1)}`;
