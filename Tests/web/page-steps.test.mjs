// The start in steps that yield (start.js): the page's thread is free for other work while the
// game starts, the first screen's pictures are made before its frame and look as they would made
// at once, and a data file that is broken or missing stops the start with the player told which.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sharedSites, open, phone, moduleBuilt } from './browser.mjs';

const skip = !moduleBuilt && 'the game module is not built (tools/street web)';
const shared = sharedSites();

test("other tasks run between the game's start pieces, and the first frame rasterises no picture itself", { skip, timeout: 60000 }, async () => {
  const context = await shared.browser.newContext(phone);
  // Every frame the page paints from the first moment: the frames that fall inside the game's
  // start show that it let the page paint (the progress line move, a tap show) meanwhile.
  await context.addInitScript(() => {
    window.ticks = [];
    const tick = (t) => {
      window.ticks.push(t);
      if (!window.street?.firstFrameAt) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  const { page, errors } = await open(context, shared.real.url);
  const seen = await page.evaluate(() => {
    const pieces = performance.getEntriesByType('measure').filter((m) => m.name.startsWith('game: '));
    const [from, to] = [pieces[0].startTime, pieces.at(-1).startTime + pieces.at(-1).duration];
    return {
      pieces: [...new Set(pieces.map((m) => m.name))],
      between: window.ticks.filter((t) => t > from && t < to).length,
      span: to - from,
      steps: window.street.steps.map((s) => s.name),
      inFrames: window.street.pictures.rasterisedInFrames,
      made: window.street.pictures.rasterised,
    };
  });
  assert.deepEqual(seen.pieces, ['game: font table', 'game: classes', 'game: SQLite', 'game: store', 'game: runtime', 'game: scene', 'game: first frame']);
  // The scene alone takes tens of pieces: frames are painted in between them, at least one in
  // every two of a 60 Hz display's (a start held in one task would let none through), and five
  // once it takes that long.
  const expected = Math.min(5, Math.floor(seen.span / 34));
  assert.ok(seen.between >= expected, `${seen.between} frames painted in the ${seen.span.toFixed(0)} ms the game took to start`);
  assert.deepEqual(seen.steps.filter((s) => !s.includes(': ')), ['module', 'data', 'store copy', 'game', 'saves', 'canvas', 'first pictures']);
  assert.equal(seen.inFrames, 0, 'the title paints with the pictures made before it');
  assert.ok(seen.made > 0);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a picture made in bands is the picture made at once, tinted or not', { skip, timeout: 60000 }, async () => {
  const context = await shared.browser.newContext(phone);
  const { page } = await open(context, shared.real.url);
  const differences = await page.evaluate(async () => {
    const { PictureCache } = await import('./painter.js');
    const pixels = (canvas) => canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const out = [];
    // The title's picture at a phone's size (many bands), and a button in a tint (one band).
    for (const [file, width, height, color] of [['pictures/title.svg', 1170, 2080, [255, 255, 255, 255]], ['pictures/button.svg', 563, 173, [255, 170, 120, 255]]]) {
      const bytes = window.street.pictures.sceneFiles(file);
      const [whole, banded] = [0, 1].map(() => new PictureCache(() => bytes, '', () => {}));
      await Promise.all([whole.loaded(file), banded.loaded(file)]);
      const once = whole.raster(file, width, height, color, true);
      let bands = 0;
      const pieces = banded.rasterInBands(file, width, height, color);
      let step;
      while (!(step = pieces.next()).done) bands++;
      // Pixels that differ plainly, all told and in the row with most: a path's antialiasing may
      // differ where a band's clip crosses it, a band missing, moved or tinted wrong shows in
      // whole rows.
      const [a, b] = [pixels(once), pixels(step.value)];
      const rows = new Array(height).fill(0);
      let differing = 0;
      for (let i = 0; i < a.length; i += 4) {
        const d = Math.max(...[0, 1, 2, 3].map((c) => Math.abs(a[i + c] - b[i + c])));
        if (d > 2) differing++, rows[Math.floor(i / 4 / width)]++;
      }
      out.push({ file, bands, share: differing / (width * height), row: Math.max(...rows) / width, kept: banded.has(file, width, height, color) });
    }
    return out;
  });
  assert.ok(differences[0].bands > 4, `${differences[0].bands} bands for the title`);
  for (const d of differences) {
    assert.ok(d.kept, `${d.file} is kept once its last band is in`);
    assert.ok(d.share < 0.002 && d.row < 0.1, `${d.file}: ${(d.share * 100).toFixed(3)} % of pixels differ, ${(d.row * 100).toFixed(1)} % of a row`);
  }
  await context.close();
});

test("a data file that is missing or not the game's stops the start, naming it", async () => {
  const cases = [
    { body: null, status: 404, said: /street\.data could not be loaded \(404/ },
    { body: '<!doctype html><title>Not found</title>', status: 200, said: /street\.data is not the game's data \(it does not begin as the game's data does\)/ },
    // The right beginning, cut off in its index.
    { body: Buffer.concat([Buffer.from('street-data 1\n'), Buffer.from([200, 0, 0, 0]), Buffer.from('[["/scene/a"')]), status: 200, said: /street\.data is not the game's data \(cut off in its index\)/ },
  ];
  for (const { body, status, said } of cases) {
    const context = await shared.browser.newContext(phone);
    await context.route(/\/street(\.[0-9a-f]+)?\.data$/, (route) => route.fulfill({ status, body: body ?? 'gone' }));
    const page = await context.newPage();
    await page.goto(shared.fake.url);
    await page.waitForFunction(() => window.street?.state === 'failed');
    const notice = await page.locator('#notice').textContent();
    assert.match(notice, /^ゲームを始められませんでした: /);
    assert.match(notice, said);
    await context.close();
  }
});
