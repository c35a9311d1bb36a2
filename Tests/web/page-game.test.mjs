// The real game in the page, played by touch in chromium: the title's first paint, the
// opening advanced by taps, the back gesture, the save across a reload and a fresh profile.
// The game's state is read with the script language's `expect` lines (window.street.script).
// Skipped until the module is built (build/web/site, or STREET_SITE).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  serve, launch, open, settled, tapAt, clientPoint, phone, moduleBuilt, nativeBuilt, runNative, difference, alike, described,
  pageStore, storedKeys, storeWith,
} from './browser.mjs';

const skip = !moduleBuilt && 'the game module is not built (tools/street web)';
const shots = process.env.STREET_SHOTS; // a folder for the screenshots, to look at them
// Logical centres (origin bottom-left) of the controls the tests tap.
const TITLE_START = [540, 690];
const DIALOGUE = [540, 360];
const FRONT_TO_BAKERY_STREET = [210, 1000];

let server, browser, context, page, errors;
before(async () => {
  if (skip) return;
  server = await serve();
  browser = await launch();
  context = await browser.newContext(phone);
});
after(async () => {
  await browser?.close();
  await server?.close();
});

const expectLines = (lines) => page.evaluate((text) => window.street.script(text), lines);
async function until(lines, timeout = 20000) {
  await page.waitForFunction((text) => window.street.script(text).passed, lines, { timeout, polling: 100 });
}
async function screenshot(name) {
  if (!shots) return;
  mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: join(shots, name) });
}
// Distinct colours in a coarse sample of the canvas: a painted title has many, a blank one one.
const colours = () =>
  page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const seen = new Set();
    for (let i = 0; i < data.length; i += 4 * 97) seen.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
    return seen.size;
  });

test('the title is painted first, with no console error', { skip }, async () => {
  ({ page, errors } = await open(context, server.url));
  assert.equal((await expectLines('expect shown TitleStart\nexpect stored doesHaveSaisyo absent')).error, '');
  assert.ok((await page.evaluate(() => window.street.items)) > 0, 'the draw list has something to paint');
  assert.ok((await colours()) > 8, 'the title is on the canvas');
  await screenshot('title.png');
  assert.deepEqual(errors, []);
});

test("the title at 540 x 960 looks like the window's", { skip: skip || (!nativeBuilt && 'the game is not built') }, async () => {
  const reference = runNative('screenshot shot.png').shots['shot.png'];
  const small = await browser.newContext({ viewport: { width: 540, height: 960 }, deviceScaleFactor: 1 });
  const shown = await open(small, server.url);
  const shot = await shown.page.screenshot();
  if (shots) writeFileSync(join(shots, 'title-540.png'), shot);
  const measured = await difference(shown.page, reference, shot);
  if (process.env.STREET_SHOW_DIFFERENCE) console.log(`title: ${described(measured)}`);
  assert.ok(alike(measured), described(measured));
  await small.close();
});

test('the idle title makes no frames', { skip }, async () => {
  await page.evaluate(() => {
    window.frames = 0;
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (f) => (window.frames++, request(f));
  });
  const paints = await page.evaluate(() => window.street.paints);
  await page.waitForTimeout(2000);
  assert.deepEqual(await page.evaluate(() => [window.frames, window.street.paints]), [0, paints]);
});

test('the opening is advanced by touch taps into the town', { skip, timeout: 60000 }, async () => {
  await tapAt(page, ...TITLE_START);
  await until('expect shown SOne');
  for (const next of ['STwo', 'SThree', 'SFour', 'SFive', 'SSix', 'SSeven']) {
    await tapAt(page, ...DIALOGUE);
    await until(`expect shown ${next}`);
  }
  await screenshot('opening.png');
  await tapAt(page, ...DIALOGUE);
  await until('expect view 1\nexpect stored doesHaveSaisyo true\nexpect hidden SOpning\nexpect hidden WhiteOp');
  await settled(page);
  await screenshot('street.png');
  assert.deepEqual(errors, []);
});

test('the back gesture goes back a view', { skip }, async () => {
  await tapAt(page, ...FRONT_TO_BAKERY_STREET);
  await until('expect shown FrontDown');
  await page.goBack();
  await until('expect view 1\nexpect hidden FrontDown');
  assert.equal(new URL(page.url()).pathname, '/', 'the page stays');
});

test('a reload keeps the save; a fresh profile starts empty', { skip }, async () => {
  await page.evaluate(() => window.street.flush());
  await page.reload();
  await settled(page);
  assert.equal(await page.evaluate(() => window.street.state + ' ' + window.street.message), 'running ');
  assert.equal((await expectLines('expect stored doesHaveSaisyo true')).error, '');
  const fresh = await browser.newContext(phone);
  const other = await open(fresh, server.url);
  page = other.page;
  assert.equal((await expectLines('expect shown TitleStart\nexpect stored doesHaveSaisyo absent')).error, '');
  await fresh.close();
});

test('a damaged copy in IndexedDB is set aside with a message and the game starts empty', { skip }, async () => {
  const damaged = await browser.newContext(phone);
  ({ page } = await open(damaged, server.url));
  await pageStore(page, Buffer.from('SQLite format 3\0 but nothing after'));
  await page.reload();
  await settled(page);
  assert.match(await page.textContent('#notice'), /壊れていた/);
  assert.equal((await expectLines('expect shown TitleStart\nexpect stored doesHaveSaisyo absent')).error, '');
  const keys = await page.evaluate(
    () =>
      new Promise((resolve) => {
        const request = indexedDB.open('street', 1);
        request.onsuccess = () => {
          const all = request.result.transaction('files').objectStore('files').getAllKeys();
          all.onsuccess = () => resolve(all.result);
        };
      }),
  );
  assert.equal(keys.filter((k) => k.startsWith('progress.damaged-')).length, 1, String(keys));
  await damaged.close();
});

test('a store in the address is refused and said in the game; what is played is what the page copies', { skip }, async () => {
  for (const query of ['?set=store=/tmp/elsewhere.sqlite3', '?set=store=', '?set=store=/store']) {
    const own = await browser.newContext(phone);
    const opened = await open(own, server.url, { query });
    page = opened.page;
    const played = await expectLines(
      'expect text Notice "URLの設定の1個を無視しました\\n（store）"\npress PushButtonGStartS\nwait 1.5\nexpect stored doesHaveSaisyo true',
    );
    assert.equal(played.error, '', query);
    await page.evaluate(() => window.street.flush());
    assert.match(storedKeys(await pageStore(page)), /^doesHaveSaisyo=1$/m, `${query}: the save is in IndexedDB`);
    assert.deepEqual(opened.errors, [], query);
    await own.close();
  }
});

// A stroke on the memo pad, drawn by real touch events: a quick finger whose first move lands
// 20 CSS pixels from where it went down. The stroke is inked from the press on, and a second
// stroke is not joined to the first.
test('the memo pad draws a touch stroke from where the finger went down', { skip }, async () => {
  const own = await browser.newContext(phone);
  const opened = await open(own, server.url);
  page = opened.page;
  await pageStore(page, storeWith(['doesHaveConSta', 'doesHaveDraw']));
  await page.reload();
  await settled(page);
  assert.equal((await expectLines('press Item.LoadConSta\nwait 4.1\ntap MemoButton\ntap MemoDraw\nexpect shown DrawP')).error, '');
  await settled(page);
  const cdp = await own.newCDPSession(page);
  const touch = (type, at) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: at ? [at] : [] });
  // From logical (300, y) to (500, y): the first move 40 units on (20 CSS pixels), then 10 at a time.
  for (const y of [700, 900]) {
    const at = await clientPoint(page, 300, y);
    await touch('touchStart', at);
    for (let dx = 20; dx <= 100; dx += 5) await touch('touchMove', { x: at.x + dx, y: at.y });
    await touch('touchEnd');
  }
  await settled(page);
  // The red of the painted screen at logical points: black ink is 0, the sheet 255.
  const redAt = async (points) => {
    const client = [];
    for (const [x, y] of points) client.push(await clientPoint(page, x, y));
    return page.evaluate((client) => {
      const ratio = window.devicePixelRatio, g = document.getElementById('screen').getContext('2d');
      return client.map(({ x, y }) => g.getImageData(Math.round(x * ratio), Math.round(y * ratio), 1, 1).data[0]);
    }, client);
  };
  for (const y of [700, 900]) {
    const along = Array.from({ length: 21 }, (_, i) => [300 + i * 10, y]);
    assert.deepEqual(await redAt(along), along.map(() => 0), `the stroke at y ${y}, from the press at x 300 to x 500`);
  }
  assert.deepEqual(await redAt([[400, 800], [300, 800], [500, 800]]), [255, 255, 255], 'the strokes are apart');
  assert.deepEqual(opened.errors, []);
  await own.close();
});
