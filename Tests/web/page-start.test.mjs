// What the page shows before the game runs and while the phone is held sideways: the title's
// picture and the progress line from the HTML itself, taps meanwhile answered and kept from the
// game, the live title taking the picture's place without a jump; the note asking to hold the
// phone upright. The stand-in module (fake-module.js) tells what reached the game; the real
// site gives the title's picture.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { sharedSites, open, settled, clientPoint, tapAt, phone, moduleBuilt, playScript, difference, alike, described } from './browser.mjs';

const shots = process.env.STREET_SHOTS; // a folder for the screenshots, to look at them
const BUTTON_CENTRE = [540, 960]; // the stand-in's button, in logical units
const TURN_NOTE = 'スマートフォンを縦にしてください';

const shared = sharedSites();

const game = (page) => page.evaluate(() => globalThis.fakeGame);
const keep = async (page, name) => {
  const shot = await page.screenshot();
  if (shots) writeFileSync(join(shots, name), shot);
  return shot;
};

// A finger through the DevTools protocol, to hold it down across a change.
async function finger(page) {
  const session = await page.context().newCDPSession(page);
  const touch = (type, x, y) => session.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] });
  return { down: (at) => touch('touchStart', at.x, at.y), move: (at) => touch('touchMove', at.x, at.y), up: () => touch('touchEnd') };
}

// Opens the page with the game's module held back until `release()`: `pattern` is the module's
// file the page must wait for (its glue script for the stand-in, the wasm for the game).
async function openHeld(context, url, pattern) {
  let release;
  const held = new Promise((resolve) => (release = resolve));
  await context.route(pattern, async (route) => {
    await held;
    await route.continue();
  });
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);
  // The host runs (the answer to a tap is its): it waits for the module from here on.
  await page.waitForFunction(() => window.street?.state === 'loading');
  return { page, errors, release };
}

const loadingShown = (page) =>
  page.evaluate(() => {
    const shown = (e) => !!e && e.checkVisibility();
    const picture = document.getElementById('title-picture');
    return {
      state: window.street?.state,
      picture: shown(picture) && picture.complete && picture.naturalWidth > 0,
      line: shown(document.querySelector('#loading .progress')),
      note: shown(document.querySelector('#loading .loading-note')),
      loading: !!document.getElementById('loading'),
    };
  });

test('the phone held sideways is asked to turn upright; the game plays on underneath, unpaused, but takes no taps', async () => {
  const touch = (width, height) => ({ ...phone, viewport: { width, height }, deviceScaleFactor: 3 });
  const cases = [
    { name: 'touch, 844 x 390 turned to 390 x 844', options: touch(844, 390), turns: [[844, 390, true], [390, 844, false]] },
    { name: 'touch, 800 x 360', options: touch(800, 360), turns: [[800, 360, true]] },
    { name: 'mouse, 1280 x 800', options: { viewport: { width: 1280, height: 800 } }, turns: [[1280, 800, false]] },
  ];
  for (const c of cases) {
    const context = await shared.browser.newContext(c.options);
    const { page, errors } = await open(context, shared.fake.url);
    for (const [width, height, asked] of c.turns) {
      await page.setViewportSize({ width, height });
      await settled(page);
      const where = `${c.name}, at ${width} x ${height}`;
      const note = page.locator('#turn-note');
      assert.equal(await note.isVisible(), asked, `${where}: the note ${asked ? 'shows' : 'does not show'}`);
      if (asked) {
        assert.equal((await note.textContent()).trim(), TURN_NOTE);
        const size = await note.locator('p').evaluate((p) => parseFloat(getComputedStyle(p).fontSize));
        assert.ok(size >= 20, `${where}: the note's text is ${size} px, too small to read`);
        await keep(page, `turn-note-${width}x${height}.png`);
      }
      const before = await game(page);
      const at = await clientPoint(page, ...BUTTON_CENTRE);
      if (c.options.hasTouch) await page.touchscreen.tap(at.x, at.y);
      else await page.mouse.click(at.x, at.y);
      await settled(page);
      const after = await game(page);
      assert.equal(after.taps - before.taps, asked ? 0 : 1, `${where}: a tap on the button ${asked ? 'must not reach' : 'reaches'} the game`);
      assert.equal(after.pointers.length - before.pointers.length, asked ? 0 : 2, `${where}: pointers reaching the game`);
      assert.deepEqual(after.pauses, [], `${where}: the game is not paused`);
    }
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test('a finger down when the phone is turned sideways is forgotten: lifted under the note it taps nothing, the next tap upright counts', async () => {
  const context = await shared.browser.newContext({ ...phone, viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 });
  const { page } = await open(context, shared.fake.url);
  const hand = await finger(page);
  await hand.down(await clientPoint(page, ...BUTTON_CENTRE));
  await page.setViewportSize({ width: 844, height: 390 });
  // Onto the button as the game is laid out sideways, and up there.
  await hand.move(await clientPoint(page, ...BUTTON_CENTRE));
  await hand.up();
  await page.setViewportSize({ width: 390, height: 844 });
  await settled(page);
  assert.deepEqual((await game(page)).pointers.map(([kind]) => kind), [0], 'the press begun upright gets no move or up under the note');
  await tapAt(page, ...BUTTON_CENTRE);
  await settled(page);
  assert.equal((await game(page)).taps, 1, 'a tap after the turn back reaches the game');
  await context.close();
});

test('before the game runs taps reach nothing and are answered; a finger down then and up once it runs is no tap', async () => {
  const context = await shared.browser.newContext(phone);
  const { page, errors, release } = await openHeld(context, shared.fake.url, /\/street(\.[0-9a-f]+)?\.js$/);
  const at = await clientPoint(page, ...BUTTON_CENTRE);
  assert.equal((await loadingShown(page)).note, false, 'no sign before a tap');
  await page.touchscreen.tap(at.x, at.y);
  assert.equal((await loadingShown(page)).note, true, 'a tap while loading shows 読み込み中…');
  assert.equal(await page.locator('#loading .loading-note').textContent(), '読み込み中…');
  const hand = await finger(page);
  await hand.down(at);
  release();
  await page.waitForFunction(() => window.street?.firstFrameAt > 0, null, { polling: 50 });
  await hand.up();
  await settled(page);
  const seen = await game(page);
  assert.deepEqual([seen.taps, seen.pointers], [0, []], 'nothing reached the game');
  assert.equal((await loadingShown(page)).loading, false, 'the loading picture and line are gone');
  // The page without a picture (the stand-in's site has none) asks for none.
  assert.deepEqual(errors, []);
  await tapAt(page, ...BUTTON_CENTRE);
  await settled(page);
  assert.equal((await game(page)).taps, 1, 'the first tap once the game runs counts');
  await context.close();
});

test("the HTML shows the title's picture and a progress line at once; the live title replaces it without a jump", { skip: !moduleBuilt && 'the game module is not built' }, async () => {
  // Taller than the screen, so both are letterboxed; one CSS pixel to one device pixel, so the
  // picture is at its own size and what is compared is where it sits and what it shows (at DPR 2
  // the canvas is sharper than any 540 x 960 picture).
  const context = await shared.browser.newContext({ ...phone, viewport: { width: 540, height: 1040 }, deviceScaleFactor: 1 });
  const { page, errors, release } = await openHeld(context, shared.real.url, /\/street(\.[0-9a-f]+)?\.wasm$/);
  await page.waitForFunction(() => document.getElementById('title-picture')?.complete);
  assert.deepEqual(await loadingShown(page), { state: 'loading', picture: true, line: true, note: false, loading: true });
  // Press はじめから on the picture: while loading it starts nothing.
  await tapAt(page, 540, 690);
  assert.equal((await loadingShown(page)).note, true, 'the tap is answered');
  await keep(page, 'start-loading.png');
  // The line and the sign are over the picture only: the picture alone is what the canvas takes over.
  await page.locator('#loading .loading-screen').evaluate((e) => (e.style.visibility = 'hidden'));
  const picture = await keep(page, 'start-picture.png');
  release();
  await settled(page);
  assert.equal((await loadingShown(page)).loading, false, 'the picture and the line are gone');
  const live = await keep(page, 'start-live.png');
  const measured = await difference(page, picture, live);
  if (process.env.STREET_SHOW_DIFFERENCE) console.log(`picture and live title: ${described(measured)}`);
  assert.ok(alike(measured), described(measured));
  assert.equal((await playScript(page, 'expect shown TitleStart\nexpect stored doesHaveSaisyo absent')).error, '', 'the tap made while loading started no game');
  assert.deepEqual(errors, []);
  await context.close();
});

test('a module that cannot be loaded takes the picture and the line away and tells the player', async () => {
  const context = await shared.browser.newContext(phone);
  await context.route(/\/street(\.[0-9a-f]+)?\.js$/, (route) => route.abort());
  const page = await context.newPage();
  await page.goto(shared.fake.url);
  await page.waitForFunction(() => window.street?.state === 'failed');
  assert.match(await page.locator('#notice').textContent(), /^ゲームを始められませんでした: /);
  assert.equal((await loadingShown(page)).loading, false);
  await context.close();
});
