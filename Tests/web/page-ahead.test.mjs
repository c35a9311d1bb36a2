// Pictures made ready ahead in the real game: after a walk to a view and a moment idle, the view
// one tap away paints with pictures rasterised before, none inside its frame, and the picture
// budget holds everything near.
// Skipped until the module is built (build/web/site, or STREET_SITE).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { open, settled, tapAt, phone, moduleBuilt, sharedBrowser, playScript } from './browser.mjs';

const skip = !moduleBuilt && 'the game module is not built (tools/street web)';
const shots = process.env.STREET_SHOTS; // a folder for the screenshots, to look at them
// The bakery's spot on the street of the bakery and the flower shop (view 2), in logical units
// from the bottom left: it leads to view 3.
const TO_BAKERY = [280, 1065];

const shared = sharedBrowser({ skip });

const aheadDone = (page) =>
  page.waitForFunction(() => window.street.idle && window.street.ahead.done, null, { timeout: 20000, polling: 100 });

test('the view one tap away paints with no picture rasterised in its frame', { skip, timeout: 60000 }, async () => {
  const context = await shared.browser.newContext(phone);
  const { page, errors } = await open(context, shared.server.url);
  // A new game through the opening into the town, then one view in.
  const into = await playScript(page, [
    'press PushButtonGStartS', 'wait 5.5', 'press PushButtonSOpOne', 'press PushButtonSOpTwo', 'press PushButtonSOpThree',
    'press PushButtonSOpFour', 'press PushButtonSOpFive', 'wait 3', 'press PushButtonSOpSix', 'wait 2',
    'press PushButtonSOpSeven', 'wait 8.6', 'press Move.PushButtonPanFlower', 'expect view 2', '',
  ].join('\n'));
  assert.equal(into.error, '');
  await settled(page);
  await aheadDone(page);

  // Each frame from the tap on: pictures it rasterised itself, and pictures it had to leave out
  // because their files had not loaded.
  await page.evaluate(() => {
    const { pictures } = window.street;
    window.framesSeen = [];
    let made = pictures.rasterisedInFrames;
    window.street.onFrame = () => {
      window.framesSeen.push({ rasterised: pictures.rasterisedInFrames - made, missing: pictures.loading });
      made = pictures.rasterisedInFrames;
    };
  });
  const before = await page.evaluate(() => ({ paints: window.street.paints }));
  await tapAt(page, ...TO_BAKERY);
  await page.waitForFunction(() => window.street.script('expect view 3').passed, null, { timeout: 10000, polling: 100 });
  await settled(page);
  const after = await page.evaluate(() => ({
    frames: window.framesSeen,
    paints: window.street.paints,
    shown: [...window.street.pictures.rasters.keys()].some((k) => k.startsWith('views/v003.svg@')),
  }));
  if (shots) {
    mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: join(shots, 'ahead-view3.png') });
  }
  assert.ok(after.paints > before.paints, 'the tap painted the view');
  assert.ok(after.shown, 'the view\'s picture is kept');
  assert.ok(after.frames.length > 0);
  assert.deepEqual(after.frames.filter((f) => f.rasterised || f.missing), [], 'frames that rasterised or left out a picture');

  // Idle again at view 3: everything near it is kept within the budget, and the budget is far
  // below what every picture of the town would take.
  await aheadDone(page);
  const kept = await page.evaluate(() => {
    const p = window.street.pictures;
    return { missing: [...p.kept].filter((k) => !p.rasters.has(k)), pixels: p.pixels, budget: p.budget };
  });
  assert.deepEqual(kept.missing, []);
  assert.ok(kept.pixels <= kept.budget, `${kept.pixels} pixels kept, the budget is ${kept.budget}`);
  assert.deepEqual(errors, []);
  await context.close();
});
