// The page as an app a player adds to the home screen: Chromium finds nothing missing for an
// install, from the host's root or from a folder of it; the manifest names the game in Japanese,
// holds portrait and the title's colours; every icon is a PNG of the size it declares; and the
// assembly stops, saying why, when it cannot make them. The page with the stand-in module serves:
// its head, manifest and icons are the game's own (the assembly makes both sites alike).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve, siteFor, launchPersistent, open, phone } from './browser.mjs';
import { serveSite } from './site-server.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const FOLDER = 'games/street/'; // a folder of the host the site is put in, as on a shared host

// Install checks need a profile of its own: Chromium never installs from an incognito context.
// The site is served twice: at a host's root, and copied into FOLDER of another host.
const shared = { server: null, inFolder: null, context: null, work: null };
before(async () => {
  shared.work = mkdtempSync(join(tmpdir(), 'street-install-'));
  cpSync(siteFor(true), join(shared.work, 'host', FOLDER), { recursive: true });
  writeFileSync(join(shared.work, 'host', 'index.html'), '<!doctype html><title>the host’s own page</title>');
  shared.server = await serve({ fake: true });
  shared.inFolder = await serveSite(join(shared.work, 'host'));
  shared.context = await launchPersistent(join(shared.work, 'profile'), phone);
});
after(async () => {
  await shared.context?.close();
  await shared.server?.close();
  await shared.inFolder?.close();
  rmSync(shared.work, { recursive: true, force: true });
});

// The page opened at `url` with Chromium's view of it: the manifest as fetched, its errors, and
// what stands in the way of an install.
async function installView(url) {
  const { page, errors } = await open(shared.context, url);
  const cdp = await shared.context.newCDPSession(page);
  const manifest = await cdp.send('Page.getAppManifest');
  assert.ok(manifest.url, `${url} links no manifest`);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  return { page, errors, manifest, installabilityErrors };
}

test('Chromium can install the page, from the host root and from a folder of it', async () => {
  for (const url of [shared.server.url, shared.inFolder.url + FOLDER]) {
    const { page, errors, manifest, installabilityErrors } = await installView(url);
    assert.deepEqual(installabilityErrors, [], url);
    assert.deepEqual(manifest.errors, [], `${url}: the manifest parses without a complaint`);
    assert.equal(manifest.url, url + 'manifest.webmanifest');
    // start_url and scope are relative to the manifest, so the app is the site's own folder.
    assert.equal(manifest.parsed.scope, url);
    assert.equal(new URL(JSON.parse(manifest.data).start_url, manifest.url).href, url);
    assert.deepEqual(errors, [], url);
    await page.close();
  }
});

test("the manifest names the game in Japanese, holds portrait and the title's colours, and the page agrees", async () => {
  const { page, manifest } = await installView(shared.server.url);
  const data = JSON.parse(manifest.data);
  const japanese = /^[\p{Script=Hiragana}\p{Script=Katakana}\p{Script=Han}ー・、。]+$/u;
  assert.match(data.name, /なぞとき商店街/);
  assert.match(data.short_name, japanese);
  assert.ok(data.short_name.length <= 12, `a short name fits under a home-screen icon: ${data.short_name}`);
  assert.match(data.description, japanese);
  assert.ok(data.id, 'an id keeps the installed app the same app whatever start_url becomes');
  assert.deepEqual(
    { lang: data.lang, dir: data.dir, start_url: data.start_url, scope: data.scope, orientation: data.orientation },
    { lang: 'ja', dir: 'ltr', start_url: './', scope: './', orientation: 'portrait' },
  );
  assert.ok(['standalone', 'fullscreen'].includes(data.display), data.display);
  // The colours are the title picture's own: a redrawn title must bring them along.
  const title = readFileSync(join(root, 'Assets/Scenes/Street/pictures/title.svg'), 'utf8').toLowerCase();
  for (const field of ['background_color', 'theme_color']) {
    assert.match(data[field], /^#[0-9a-f]{6}$/, field);
    assert.ok(title.includes(`"${data[field]}"`), `${field} ${data[field]} is a colour of the title's picture`);
  }
  assert.deepEqual(
    data.icons.map((i) => [i.sizes, i.type, i.purpose]),
    [['192x192', 'image/png', 'any'], ['512x512', 'image/png', 'any'], ['512x512', 'image/png', 'maskable']],
  );
  const head = await page.evaluate(() => Object.fromEntries([...document.head.querySelectorAll('meta[name]')].map((m) => [m.name, m.content])));
  assert.equal(head['theme-color'], data.theme_color, 'the browser bar before the manifest is read is the installed one');
  assert.equal(head.description, data.description);
  // Added to an iPhone's home screen the page opens full screen.
  assert.equal(head['apple-mobile-web-app-capable'], 'yes');
  assert.equal(head['mobile-web-app-capable'], 'yes');
  assert.ok(head['apple-mobile-web-app-status-bar-style'], 'a status bar style');
  await page.close();
});

// The width and height a PNG's header gives, or null for a file that is no PNG.
function pngSize(bytes) {
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  if (!bytes.subarray(0, 8).equals(signature) || bytes.toString('latin1', 12, 16) !== 'IHDR') return null;
  return `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`;
}

test('every icon the manifest and the page name is served as a PNG of its size; the full-square ones are opaque', async () => {
  const { page, manifest } = await installView(shared.server.url);
  const icons = JSON.parse(manifest.data).icons.map((i) => ({ ...i, url: new URL(i.src, manifest.url).href, opaque: i.purpose === 'maskable' }));
  const links = await page.evaluate(() =>
    ['icon', 'apple-touch-icon'].map((rel) => {
      const link = document.head.querySelector(`link[rel="${rel}"]`);
      return { rel, url: link.href, sizes: link.sizes.value };
    }),
  );
  // iOS shows an apple-touch-icon's transparent parts as black; a maskable icon is cut to any shape.
  for (const link of links) icons.push({ ...link, opaque: link.rel === 'apple-touch-icon' });
  assert.equal(icons.length, 5);
  for (const icon of icons) {
    const response = await shared.context.request.get(icon.url);
    assert.equal(response.status(), 200, icon.url);
    assert.equal(response.headers()['content-type'], 'image/png', icon.url);
    assert.equal(pngSize(await response.body()), icon.sizes, icon.url);
    if (!icon.opaque) continue;
    const clear = await page.evaluate(async (url) => {
      const picture = await createImageBitmap(await (await fetch(url)).blob());
      const g = new OffscreenCanvas(picture.width, picture.height).getContext('2d');
      g.drawImage(picture, 0, 0);
      const { data } = g.getImageData(0, 0, picture.width, picture.height);
      let count = 0;
      for (let i = 3; i < data.length; i += 4) count += data[i] < 255;
      return count;
    }, icon.url);
    assert.equal(clear, 0, `${icon.url}: no pixel is transparent`);
  }
  await page.close();
});

test('the assembly stops with a message naming what it cannot make the icons without', () => {
  const work = mkdtempSync(join(tmpdir(), 'street-icons-'));
  const page = join(work, 'page');
  const edit = (name, change) => writeFileSync(join(page, name), change(readFileSync(join(page, name), 'utf8')));
  const cases = [
    { name: 'no rsvg-convert', env: { PATH: work }, said: /rsvg-convert is not installed \(Debian's librsvg2-bin/ },
    { name: 'no manifest', change: () => rmSync(join(page, 'manifest.webmanifest')), said: /manifest\.webmanifest is missing/ },
    {
      name: "the page's theme colour not the manifest's",
      change: () => edit('index.html', (s) => s.replace(/(<meta name="theme-color" content=")[^"]*/, '$1#000000')),
      said: /index\.html's <meta name="theme-color"> is '#000000' but manifest\.webmanifest's theme_color is '#[0-9a-f]{6}'/,
    },
  ];
  try {
    for (const c of cases) {
      rmSync(page, { recursive: true, force: true });
      cpSync(join(root, 'Engine', 'Web'), page, { recursive: true });
      c.change?.();
      const run = spawnSync('/usr/bin/python3', [join(root, 'tools/web/assemble-site.py'), join(work, 'site'), '--page', page, '--stand-in', join(root, 'Tests/web/fake-module.js')], {
        encoding: 'utf8',
        env: c.env ?? process.env,
      });
      assert.equal(run.status, 1, `${c.name}: ${run.stderr}`);
      assert.match(run.stderr, c.said, c.name);
    }
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
});
