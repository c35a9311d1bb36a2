// The page's host against the stand-in module (fake-module.js): the input mapping, the back
// gesture, sleeping, and the store's copy in IndexedDB, in a real chromium.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { open, settled, clientPoint, tapAt, phone, sharedBrowser } from './browser.mjs';

const BUTTON_CENTRE = [540, 960];
const shared = sharedBrowser({ fake: true });

const game = (page) => page.evaluate(() => globalThis.fakeGame);
const storedRecords = (page) =>
  page.evaluate(
    () =>
      new Promise((resolve) => {
        const request = indexedDB.open('street', 1);
        request.onsuccess = () => {
          const tx = request.result.transaction('files');
          const all = {};
          const cursor = tx.objectStore('files').openCursor();
          cursor.onsuccess = () => {
            const c = cursor.result;
            if (!c) return resolve(all);
            const v = c.value;
            all[c.key] = v && v.file instanceof Uint8Array ? new TextDecoder().decode(v.file) : v;
            c.continue();
          };
        };
      }),
  );
const hide = (page) =>
  page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { value: true, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
    return window.street.flush();
  });

test('the first paint shows the scene, with the settings of the query string and no console error', async () => {
  const context = await shared.browser.newContext(phone);
  const { page, errors } = await open(context, shared.server.url, { query: '?set=ads.rewarded.fill=false&set=music=0.5' });
  assert.equal((await game(page)).settings, 'ads.rewarded.fill=false\nmusic=0.5');
  // The button's yellow at its centre's left part, the background beside it: the picture
  // was rasterised and drawn where the list puts it.
  const colours = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const g = canvas.getContext('2d');
    const at = (x, y) => Array.from(g.getImageData(x * canvas.width, y * canvas.height, 1, 1).data);
    return { button: at(0.32, 0.5), background: at(0.1, 0.5), size: [canvas.width, canvas.height] };
  });
  assert.deepEqual(colours.size, [1080, 1920], 'the canvas has the device pixels of its box');
  assert.deepEqual(colours.button, [0xff, 0xd3, 0x6e, 255]);
  assert.deepEqual(colours.background, [240, 230, 210, 255]);
  assert.equal(await page.evaluate(() => window.street.font), 'game', "the game's font was loaded before the first paint");
  assert.deepEqual(errors, []);
  await context.close();
});

test("a font that cannot load is said once and the texts fall back to the system's face", async () => {
  const context = await shared.browser.newContext(phone);
  await context.route('**/street-font.*.woff2', (route) => route.abort()); // its name on the site carries its hash
  const { page, errors } = await open(context, shared.server.url);
  const ours = errors.filter((e) => /^the game's font font\/street-font\.[0-9a-f]+\.woff2 could not be loaded .*: texts use the system's Noto Sans CJK JP$/.test(e));
  assert.equal(ours.length, 1, errors.join('\n'));
  assert.deepEqual(await page.evaluate(() => [window.street.state, window.street.font]), ['running', 'system']);
  assert.ok((await page.evaluate(() => window.street.paints)) > 0, 'the game is painted all the same');
  await context.close();
});

test('pointer and touch positions reach the game in logical units, origin bottom-left, letterbox left out', async () => {
  const cases = [
    { name: 'phone, touch', options: phone, touch: true },
    { name: 'wide window, mouse', options: { viewport: { width: 1200, height: 800 } }, letterbox: [100, 400] },
    { name: 'tall window, mouse', options: { viewport: { width: 500, height: 1200 } }, letterbox: [250, 60] },
  ];
  for (const c of cases) {
    const context = await shared.browser.newContext(c.options);
    const { page } = await open(context, shared.server.url);
    const points = [[100, 200], [1000, 1800], BUTTON_CENTRE];
    for (const [x, y] of points) {
      const at = await clientPoint(page, x, y);
      if (c.touch) await page.touchscreen.tap(at.x, at.y);
      else await page.mouse.click(at.x, at.y);
    }
    // A press in the letterbox is no press of the game's.
    if (c.letterbox) await page.mouse.click(...c.letterbox);
    const { pointers, taps } = await game(page);
    const downsAndUps = pointers.filter(([kind]) => kind !== 1);
    assert.equal(downsAndUps.length, 6, `${c.name}: ${JSON.stringify(pointers)}`);
    points.forEach(([x, y], i) => {
      for (const [kind, px, py] of downsAndUps.slice(2 * i, 2 * i + 2)) {
        assert.ok(Math.abs(px - x) < 2 && Math.abs(py - y) < 2, `${c.name}: kind ${kind} at ${px},${py} for ${x},${y}`);
      }
    });
    assert.equal(taps, 1, `${c.name}: the tap on the button counts`);
    await context.close();
  }
});

test('back: the gesture and Escape close what is open, and with nothing open leave the page', async () => {
  const context = await shared.browser.newContext(phone);
  const page = await context.newPage();
  await page.goto(shared.server.url + 'street.css'); // something before the game in the tab's history
  await page.goto(shared.server.url);
  await settled(page);
  for (const backOnce of [() => page.goBack(), () => page.keyboard.press('Escape')]) {
    await tapAt(page, ...BUTTON_CENTRE);
    assert.equal((await game(page)).open, true);
    await backOnce();
    await page.waitForFunction(() => !globalThis.fakeGame.open, null, { polling: 100 });
    assert.equal(new URL(page.url()).pathname, '/', 'still on the game');
  }
  await page.goBack();
  await page.waitForURL(/street\.css$/);
  await context.close();
});

test('back with nothing before the game in the tab: the player is told how to leave, and plays on', async () => {
  const context = await shared.browser.newContext(phone);
  const page = await context.newPage();
  // As a tab opened on the game: its blank first entry replaced, nothing before the game.
  await page.evaluate((url) => location.replace(url), shared.server.url);
  await page.waitForURL(shared.server.url);
  await settled(page);
  assert.equal(await page.evaluate(() => history.length), 2, "the game's two entries only");
  const notice = () => page.evaluate(() => (document.getElementById('notice').hidden ? '' : window.street.message));
  await page.goBack();
  await page.waitForFunction(() => !document.getElementById('notice').hidden, null, { polling: 100 });
  assert.equal(await notice(), 'もう一度戻るとゲームを終わります。');
  // Playing on brings the game's entry back: the next gesture closes the panel the tap opened.
  await tapAt(page, ...BUTTON_CENTRE);
  assert.equal((await game(page)).open, true);
  assert.equal(await notice(), '', 'the tap put the notice away');
  await page.goBack();
  await page.waitForFunction(() => !globalThis.fakeGame.open, null, { polling: 100 });
  assert.equal(await notice(), '');
  await page.keyboard.press('Escape');
  assert.equal(await notice(), 'ゲームを終わるには、このタブを閉じてください。');
  assert.equal(new URL(page.url()).pathname, '/', 'still on the game');
  await context.close();
});

test('the idle page makes no frames; after a tap it runs while something moves, then sleeps until the next step', async () => {
  const context = await shared.browser.newContext(phone);
  await context.addInitScript(() => {
    window.frameRequests = 0;
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (f) => (window.frameRequests++, request(f));
  });
  const { page } = await open(context, shared.server.url);
  const before = await page.evaluate(() => [window.frameRequests, window.street.paints]);
  await page.waitForTimeout(2000);
  assert.deepEqual(await page.evaluate(() => [window.frameRequests, window.street.paints]), before, 'idle title');

  await tapAt(page, ...BUTTON_CENTRE);
  const tapped = await page.evaluate(() => window.frameRequests);
  // The note goes a second after the tap with no input: a timer woke the page for it.
  await page.waitForFunction(() => globalThis.fakeGame.noteUntil < 0 && window.street.idle, null, { polling: 100 });
  const frames = (await page.evaluate(() => window.frameRequests)) - tapped;
  // A quarter second of flashing is about 15 frames at 60 a second; a page that kept its
  // frames running until the note went would make about 60.
  assert.ok(frames > 3 && frames < 40, `${frames} frames for a quarter second of movement and one step`);
  await context.close();
});

test('the progress is copied to IndexedDB: a reload and a hidden page keep it, a fresh profile starts empty', async () => {
  const context = await shared.browser.newContext(phone);
  let { page } = await open(context, shared.server.url);
  await tapAt(page, ...BUTTON_CENTRE);
  await tapAt(page, ...BUTTON_CENTRE);
  await page.evaluate(() => window.street.flush());
  assert.equal((await storedRecords(page)).progress, '{"taps":2}', 'copied after each save');
  await page.reload();
  await settled(page);
  assert.equal((await game(page)).taps, 2, 'restored before the game started');

  await tapAt(page, ...BUTTON_CENTRE);
  await hide(page);
  assert.deepEqual((await game(page)).pauses, [1], 'hidden: paused');
  assert.equal((await storedRecords(page)).progress, '{"taps":3}');

  const fresh = await shared.browser.newContext(phone);
  ({ page } = await open(fresh, shared.server.url));
  assert.equal((await game(page)).taps, 0);
  const { writer, ...records } = await storedRecords(page); // the tab that copies marks the copy
  assert.deepEqual(records, {});
  await fresh.close();
  await context.close();
});

test('a damaged copy is set aside with a message and the game starts empty', async () => {
  const cases = [
    { name: 'a file the store cannot read', record: { file: 'not a store' }, kept: 'not a store' },
    { name: 'not a copy of a file at all', record: 'junk', kept: 'junk' },
  ];
  for (const c of cases) {
    const context = await shared.browser.newContext(phone);
    let { page } = await open(context, shared.server.url);
    await page.evaluate(
      (record) =>
        new Promise((resolve) => {
          const value = record.file ? { file: new TextEncoder().encode(record.file) } : record;
          const request = indexedDB.open('street', 1);
          request.onsuccess = () => {
            const tx = request.result.transaction('files', 'readwrite');
            tx.objectStore('files').put(value, 'progress');
            tx.oncomplete = resolve;
          };
        }),
      c.record,
    );
    await page.reload();
    await settled(page);
    assert.equal((await game(page)).taps, 0, c.name);
    assert.match(await page.textContent('#notice'), /壊れていた/, c.name);
    assert.equal(await page.isVisible('#notice'), true, c.name);
    const records = await storedRecords(page);
    const aside = Object.keys(records).filter((k) => k.startsWith('progress.damaged-'));
    assert.equal(aside.length, 1, `${c.name}: ${Object.keys(records)}`);
    assert.equal(records[aside[0]], c.kept, c.name);
    await tapAt(page, ...BUTTON_CENTRE);
    await page.evaluate(() => window.street.flush());
    assert.equal((await storedRecords(page)).progress, '{"taps":1}', `${c.name}: saves go on in a new copy`);
    await context.close();
  }
});
