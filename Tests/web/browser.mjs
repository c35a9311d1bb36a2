// Serves the page on 127.0.0.1 and opens it in Debian's chromium through playwright-core.
// The page's folder, as tools/street web lays it out: the page (Engine/Web), the game module
// (build/web: street.js, .wasm, .data) and the scene's pictures side by side. With
// `{ fake: true }` the stand-in module (fake-module.js) and its scene take their places.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { join, extname, normalize, dirname, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const root = normalize(join(dirname(fileURLToPath(import.meta.url)), '..', '..'));
const builtModule = process.env.STREET_MODULE_DIR || join(root, 'build', 'web');
export const moduleBuilt = existsSync(join(builtModule, 'street.wasm'));

function folders(fake) {
  const page = join(root, 'Engine', 'Web');
  return fake
    ? { files: { '/street.js': join(root, 'Tests/web/fake-module.js') }, dirs: [page, join(root, 'Tests/web/fake-scene')] }
    : { files: {}, dirs: [page, builtModule, join(root, 'Assets/Scenes/Street')] };
}

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.css': 'text/css', '.wasm': 'application/wasm', '.svg': 'image/svg+xml', '.json': 'application/json',
  '.data': 'application/octet-stream', '.wav': 'audio/wav', '.ogg': 'audio/ogg', '.mp3': 'audio/mpeg',
  '.woff2': 'font/woff2',
};

async function fileFor({ files, dirs }, urlPath) {
  if (files[urlPath]) return files[urlPath];
  for (const dir of dirs) {
    const file = normalize(join(dir, urlPath === '/' ? 'index.html' : urlPath));
    if (!file.startsWith(dir + sep)) return null;
    try {
      if ((await stat(file)).isFile()) return file;
    } catch {}
  }
  return null;
}

export async function serve({ fake = false } = {}) {
  const layout = folders(fake);
  const server = createServer(async (req, res) => {
    const file = await fileFor(layout, decodeURIComponent(new URL(req.url, 'http://x').pathname));
    if (!file) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'content-type': types[extname(file)] || 'application/octet-stream', 'cache-control': 'no-cache' });
    res.end(await readFile(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)) };
}

export function launch() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: [
      '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
      '--disable-quic', '--autoplay-policy=no-user-gesture-required',
    ],
  });
}

// A phone: portrait 540 x 960 CSS pixels, touch, two device pixels to one.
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
