// Pictures made ready ahead in the real game: after a walk to a view and a moment idle, the view
// one tap away paints whole from the encoded form made ahead, nothing rasterised for it, and the
// rasters kept stay within a budget made of what is shown.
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

// A phone of today's size as well: three device pixels to one, where a screen of pixels is 12 MB.
const bigPhone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

for (const [name, device] of [['540 x 960, DPR 2', phone], ['390 x 844, DPR 3', bigPhone]]) {
  test(`the view one tap away is painted whole from its encoded form, within the budget of what is shown (${name})`, { skip, timeout: 60000 }, async () => {
    const context = await shared.browser.newContext(device);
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
    const near = await page.evaluate(() => {
      const p = window.street.pictures;
      return { encoded: [...p.near].filter((k) => p.encoded.has(k)).length, near: p.near.size, view3: [...p.near].some((k) => k.startsWith('views/v003.svg@') && p.encoded.has(k)) };
    });
    assert.equal(near.encoded, near.near, 'every picture one tap away is kept encoded');
    assert.ok(near.view3, 'the bakery\'s view, one tap away, among them');

    // Each turn from the tap on: whether it painted, what it had to rasterise from the SVG (in
    // the frame or in tasks for it), what it decoded, and what it still waited for when it painted.
    await page.evaluate(() => {
      const { pictures } = window.street;
      window.framesSeen = [];
      const counts = () => [window.street.paints, pictures.rasterisedInFrames, pictures.rasterisedForFrames, pictures.decoded];
      let last = counts();
      window.street.onFrame = () => {
        const now = counts();
        const [painted, inFrame, forFrame, decoded] = now.map((n, i) => n - last[i]);
        window.framesSeen.push({ painted, rasterised: inFrame + forFrame, decoded, missing: painted ? pictures.loading : 0 });
        last = now;
      };
    });
    await tapAt(page, ...TO_BAKERY);
    await page.waitForFunction(() => window.street.script('expect view 3').passed, null, { timeout: 10000, polling: 100 });
    await settled(page);
    const after = await page.evaluate(() => ({
      frames: window.framesSeen,
      shown: [...window.street.pictures.rasters.keys()].some((k) => k.startsWith('views/v003.svg@')),
    }));
    if (shots) {
      mkdirSync(shots, { recursive: true });
      await page.screenshot({ path: join(shots, `ahead-view3-dpr${device.deviceScaleFactor}.png`) });
    }
    const firstPainted = after.frames.findIndex((f) => f.painted);
    assert.ok(firstPainted >= 0, 'the tap painted the view');
    // The tap's turn, perhaps one more while the bitmaps decode, then the paint.
    assert.ok(firstPainted <= 2, `the view painted in turn ${firstPainted + 1} after the tap`);
    assert.ok(after.shown, 'the view\'s picture is kept');
    assert.deepEqual(after.frames.filter((f) => f.rasterised || f.missing), [], 'turns that rasterised a picture, or painted without one');
    assert.ok(after.frames.reduce((n, f) => n + f.decoded, 0) > 0, 'the view was decoded from its encoded form');

    // Idle again at view 3: what is shown is kept, within a budget made of what is shown, far
    // below the views one tap away at these pixels.
    await aheadDone(page);
    const kept = await page.evaluate(() => {
      const p = window.street.pictures;
      const canvas = document.getElementById('screen');
      const screen = canvas.width * canvas.height;
      return { missing: [...p.kept].filter((k) => !p.rasters.has(k)), pixels: p.pixels, budget: p.budget, screen };
    });
    assert.deepEqual(kept.missing, []);
    assert.ok(kept.pixels <= kept.budget, `${kept.pixels} pixels kept, the budget is ${kept.budget}`);
    assert.ok(kept.budget <= 2 * kept.screen, `the budget ${kept.budget} against a screen's ${kept.screen} pixels`);
    assert.deepEqual(errors, []);
    await context.close();
  });
}

// The pictures the title does not draw come in street-pictures.data after the first paint. A
// tap that shows one before the file is in waits for it (the title stays, whole) and is painted
// when it comes; a file that cannot come is said, naming it, and play goes on.
test('a picture asked for before street-pictures.data is in is painted when it arrives', { skip, timeout: 60000 }, async () => {
  for (const arrives of [true, false]) {
    const context = await shared.browser.newContext(phone);
    let release;
    const held = new Promise((resolve) => (release = resolve));
    await context.route(/\/street-pictures\.[0-9a-f]+\.data$/, async (route) => {
      await held;
      if (arrives) await route.continue();
      else await route.abort('connectionreset');
    });
    const { page, errors } = await open(context, shared.server.url);
    const before = await page.evaluate(() => window.street.paints);
    assert.equal((await playScript(page, 'press PushButtonGStartS\nwait 5.5\n')).error, '');
    await page.evaluate(() => window.dispatchEvent(new Event('resize'))); // the page paints what the script moved on to
    await page.waitForTimeout(300);
    const waiting = await page.evaluate(() => ({ paints: window.street.paints, loading: window.street.pictures.loading }));
    assert.equal(waiting.paints, before, 'nothing painted while the pictures were not in');
    assert.ok(waiting.loading > 0);
    release();
    await settled(page);
    const after = await page.evaluate(() => ({
      paints: window.street.paints,
      views: [...window.street.pictures.rasters.keys()].filter((k) => !/^pictures\/(title|button|small_button)\.svg@/.test(k)).length,
    }));
    assert.ok(after.paints > before, 'painted once it came (or could not)');
    if (arrives) {
      assert.ok(after.views > 0, 'the opening\'s pictures are drawn');
      assert.deepEqual(errors, []);
    } else {
      assert.ok(errors.some((e) => /street-pictures\.data could not be loaded/.test(e)), errors.join('\n'));
    }
    await context.close();
  }
});
