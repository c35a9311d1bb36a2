// The service worker (sw.js) with the real game, served by tools/web/serve.py: after a first
// visit the game starts and plays with no network at all; a new build is fetched in the
// background and taken at the next start only, never while another window of the game runs, the
// save kept across both; a build that cannot be fetched whole leaves the running one and its
// cache whole. Skipped until the module is built (build/web/site, or STREET_SITE).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { appendFileSync, cpSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, open, settled, phone, moduleBuilt, playScript, pageStore, storedKeys } from './browser.mjs';
import { serveSite } from './site-server.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const site = process.env.STREET_SITE || join(root, 'build', 'web', 'site');
// The module the second build is assembled from: the one the site was (build/web, or STREET_MODULE).
const moduleDir = process.env.STREET_MODULE || join(root, 'build', 'web');
const font = join(moduleDir, 'font', 'street-font.woff2');
const skip = (!moduleBuilt && 'the game module is not built (tools/street web)') || (!existsSync(font) && `the page's font is not built (${font})`);
const shots = process.env.STREET_SHOTS; // a folder for the screenshots, to look at them
const story = readFileSync(join(root, 'Tests', 'scripts', 'story.script'), 'utf8');
// A new game: the opening played through into the town, its first view, the first save made.
const opening = story.slice(story.indexOf('# step new game'), story.indexOf('# step ball')) + 'expect view 1\n';
const saved = 'expect stored doesHaveSaisyo true';

let browser, work, secondBuild;
before(async () => {
  if (skip) return;
  browser = await launch();
  work = mkdtempSync(join(tmpdir(), 'street-offline-'));
  // The next build: the same game with a mark in its style sheet the page can be asked for.
  const page = join(work, 'page');
  cpSync(join(root, 'Engine', 'Web'), page, { recursive: true });
  appendFileSync(join(page, 'street.css'), ':root { --build-mark: 2; }\n');
  secondBuild = join(work, 'second');
  const run = spawnSync('/usr/bin/python3', [join(root, 'tools/web/assemble-site.py'), secondBuild, '--page', page, '--module', moduleDir, '--font', font], { encoding: 'utf8' });
  assert.equal(run.status, 0, `the second build: ${run.stderr}`);
});
after(async () => {
  await browser?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

// One server whose folder takes one build, then another, as a host does at a deploy.
async function host(build) {
  const folder = mkdtempSync(join(work, 'served-'));
  const served = { folder, deploy: (from, spoil) => deploy(folder, from, spoil) };
  served.deploy(build);
  return Object.assign(served, await serveSite(folder));
}
function deploy(folder, from, spoil = () => {}) {
  for (const name of readdirSync(folder)) rmSync(join(folder, name), { recursive: true, force: true });
  cpSync(from, folder, { recursive: true, preserveTimestamps: true });
  spoil(folder);
}

const edit = (file, change) => writeFileSync(file, change(readFileSync(file, 'utf8')));

// The worker's version and files, as the site's assembly listed them.
function listOf(build) {
  const { version, files } = JSON.parse(readFileSync(join(build, 'sw.js'), 'utf8').match(/^const SITE = (.*);$/m)[1]);
  return { version, paths: files.map((f) => '/' + f.path).sort() };
}

// Waits until the page's worker is active, its cache filled.
const keptForOffline = (page) =>
  page.evaluate(async () => {
    const active = navigator.serviceWorker.ready.then(
      (registration) =>
        new Promise((resolve) => {
          const worker = registration.active;
          const settle = () => worker.state === 'activated' && resolve(true);
          worker.addEventListener('statechange', settle);
          settle();
        }),
    );
    if (!(await Promise.race([active, new Promise((resolve) => setTimeout(resolve, 20000, false))]))) throw new Error('no service worker became active');
  });

// Asks for a newer version as the page does once it runs, and waits until it has been fetched
// whole ('waiting') or given up ('none').
const newVersion = (page) =>
  page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update();
    const worker = registration.installing;
    if (worker)
      await new Promise((resolve) => {
        const settle = () => ['installed', 'redundant'].includes(worker.state) && resolve();
        worker.addEventListener('statechange', settle);
        settle();
      });
    return registration.waiting ? 'waiting' : 'none';
  });

// Waits until the running version's worker counts `count` windows of the game: the browser tells
// it of a closed window a moment after the window has gone.
async function untilWindows(page, count) {
  const devtools = await page.context().newCDPSession(page);
  try {
    await new Promise((resolve) => {
      devtools.on('ServiceWorker.workerVersionUpdated', ({ versions }) => {
        if (versions.some((v) => v.status === 'activated' && (v.controlledClients ?? []).length === count)) resolve();
      });
      devtools.send('ServiceWorker.enable');
    });
  } finally {
    await devtools.detach();
  }
}

// Each cache of the origin by name, with the paths it holds.
const cached = (page) =>
  page.evaluate(async () => {
    const all = {};
    for (const name of await caches.keys()) all[name] = (await (await caches.open(name)).keys()).map((r) => new URL(r.url).pathname).sort();
    return all;
  });

// Which build the page runs: the mark of the second build's style sheet, or none.
const buildOf = (page) => page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--build-mark').trim() || '1');

// A start by a reload: the page may reload once more by itself, into a version that waited.
async function restart(page) {
  await page.reload();
  for (;;) {
    try {
      await settled(page);
      return;
    } catch (e) {
      if (!/context was destroyed|navigation/i.test(e.message)) throw e;
    }
  }
}

test('after a first visit the game starts with no network at all: the title and its music, a new game into the town, a save', { skip, timeout: 90000 }, async () => {
  const server = await serveSite(site);
  const context = await browser.newContext(phone);
  const { page, errors } = await open(context, server.url);
  await keptForOffline(page);
  await context.setOffline(true);
  await server.close(); // nothing answers at the site's address any more either
  await restart(page);
  assert.equal(await page.evaluate(() => window.street.state), 'running');
  assert.equal((await playScript(page, 'expect shown TitleStart')).error, '');
  // The clips, fetched after the title is painted, come from the cache too: the music plays.
  assert.equal(await page.evaluate(() => window.street.sound.arrival), true);
  await page.waitForFunction(() => window.street.sound.started.bgm === 1, null, { timeout: 20000, polling: 100 });
  if (shots) await page.screenshot({ path: join(shots, 'offline-title.png') });
  assert.equal((await playScript(page, opening)).error, '');
  await page.evaluate(() => window.dispatchEvent(new Event('resize'))); // the page paints what the script moved on to
  await settled(page);
  // The town's pictures, which come after the title in street-pictures.data, from the cache too.
  assert.ok(await page.evaluate(() => [...window.street.pictures.rasters.keys()].some((k) => k.startsWith('views/'))), 'the town is drawn');
  if (shots) await page.screenshot({ path: join(shots, 'offline-town.png') });
  await page.evaluate(() => window.street.flush());
  assert.match(storedKeys(await pageStore(page)), /^doesHaveSaisyo=1$/m, 'the save is in IndexedDB');
  assert.deepEqual(errors, []);
  await context.close();
});

test('a new build is fetched in the background and taken at the next start with no other window of the game open; the save is kept', { skip, timeout: 120000 }, async () => {
  const server = await host(site);
  const context = await browser.newContext(phone);
  try {
    const { page, errors } = await open(context, server.url);
    await keptForOffline(page);
    assert.equal((await playScript(page, opening)).error, '');
    await page.evaluate(() => window.street.flush());

    server.deploy(secondBuild);
    await restart(page);
    assert.equal(await buildOf(page), '1', 'the start that finds the new build still runs the one it had');
    assert.equal(await newVersion(page), 'waiting');
    assert.equal(await buildOf(page), '1', 'the running game is not swapped under');
    assert.equal((await playScript(page, saved)).error, '');

    const other = await open(context, server.url);
    assert.equal(await buildOf(other.page), '1', 'a second window starts on the version the first runs');
    await restart(page);
    assert.equal(await buildOf(page), '1', 'with another window open a start stays on the running version');
    await other.page.close();
    await untilWindows(page, 1);

    await restart(page);
    assert.equal(await buildOf(page), '2', 'the next start alone takes the new build');
    assert.equal((await playScript(page, saved)).error, '');
    const { version, paths } = listOf(secondBuild);
    assert.deepEqual(await cached(page), { [`street ${server.url} ${version}`]: paths }, "the first build's cache is gone");
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    await server.close();
  }
});

test('a new build that cannot be fetched whole leaves the running build and its cache whole', { skip, timeout: 90000 }, async () => {
  const cases = [
    { name: 'a file not the bytes the list has, of the same size', spoil: (folder) => edit(join(folder, 'street.css'), (s) => s.replace('--build-mark: 2', '--build-mark: 3')) },
    { name: 'a file missing', spoil: (folder) => rmSync(join(folder, 'hooks.js')) },
  ];
  const { version, paths } = listOf(site);
  for (const c of cases) {
    const server = await host(site);
    const context = await browser.newContext(phone);
    try {
      const { page, errors } = await open(context, server.url);
      await keptForOffline(page);
      server.deploy(secondBuild, c.spoil);
      await restart(page);
      assert.equal(await newVersion(page), 'none', c.name);
      const whole = { [`street ${server.url} ${version}`]: paths };
      assert.deepEqual(await cached(page), whole, `${c.name}: only the running build's cache, every file in it`);
      await restart(page);
      assert.equal(await buildOf(page), '1', c.name);
      assert.equal((await playScript(page, 'expect shown TitleStart')).error, '', c.name);
      assert.deepEqual(errors, [], c.name);
    } finally {
      await context.close();
      await server.close();
    }
  }
});

test("the assembly stops with a message naming what it cannot list the site's files without", () => {
  const cases = [
    { name: 'no worker', change: (page) => rmSync(join(page, 'sw.js')), said: /the site has no sw\.js to write the list of files into/ },
    { name: 'no line for the list', change: (page) => edit(join(page, 'sw.js'), (s) => s.replace('const SITE = null;', 'const SITE = {};')), said: /sw\.js must have the line `const SITE = null;` once/ },
  ];
  const scratch = mkdtempSync(join(tmpdir(), 'street-precache-'));
  try {
    for (const c of cases) {
      const page = join(scratch, 'page');
      rmSync(page, { recursive: true, force: true });
      cpSync(join(root, 'Engine', 'Web'), page, { recursive: true });
      c.change(page);
      const run = spawnSync('/usr/bin/python3', [join(root, 'tools/web/assemble-site.py'), join(scratch, 'site'), '--page', page, '--stand-in', join(root, 'Tests/web/fake-module.js')], { encoding: 'utf8' });
      assert.equal(run.status, 1, `${c.name}: ${run.stderr}`);
      assert.match(run.stderr, c.said, c.name);
    }
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
});
